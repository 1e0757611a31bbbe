#pragma once
// The Jiangsu Kuai-3 timetable: 82 draws a day, the first at 08:40 Beijing time and one
// every 10 minutes up to 22:10.  The issue prefix is the draw day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/draws/BeijingTime.h"

namespace k3::drawd {

inline constexpr int kIssuesPerDay = 82;
inline constexpr int kFirstDrawMinuteOfDay = 8 * 60 + 40;
inline constexpr int kDrawIntervalMinutes = 10;

struct IssueSlot {
  CivilDate date;
  int issue = 1;  // 1..kIssuesPerDay
  bool operator==(const IssueSlot&) const = default;
};

std::int64_t drawTimeOf(const IssueSlot& slot);  // Unix seconds
std::string drawTimeTextOf(const IssueSlot& slot);
std::string prefixOf(const IssueSlot& slot);

IssueSlot nextSlot(const IssueSlot& slot);
IssueSlot previousSlot(const IssueSlot& slot);

// The newest draw due at or before the moment (a draw is due at its own second).
IssueSlot latestSlotAt(std::int64_t unixSeconds);
// The first draw strictly after the moment.
IssueSlot firstSlotAfter(std::int64_t unixSeconds);

// The slot of a stored prefix and issue, when the prefix is a date and the issue in range.
std::optional<IssueSlot> slotOf(std::string_view prefix, int issue);

}  // namespace k3::drawd
