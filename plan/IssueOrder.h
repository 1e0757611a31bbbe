#pragma once
// The order of draws across days: issues run 001..082 under a day's date prefix ("20261211"),
// then the next day's 001.  An issue's ordinal counts draws from 1970-01-01's first issue, so
// "after", "right after" and "how many between" are plain integer comparisons.
#include <cstdint>
#include <optional>
#include <string_view>

namespace k3 {

inline constexpr int kIssuesPerDay = 82;

// A date "YYYYMMDD" of the Gregorian calendar, year 1970 or later.
bool isDatePrefix(std::string_view prefix);
// Exactly three digits, 001 up to `issuesPerDay`.
bool isIssueOfDay(std::string_view issue, int issuesPerDay = kIssuesPerDay);
// Nothing when the prefix is not a date or the issue not one of its day.
std::optional<std::int64_t> issueOrdinal(std::string_view prefix, std::string_view issue,
                                         int issuesPerDay = kIssuesPerDay);
// True only when both issues have ordinals and the second one directly follows the first.
bool isNextIssue(std::string_view prefix, std::string_view issue, std::string_view nextPrefix,
                 std::string_view nextIssue, int issuesPerDay = kIssuesPerDay);

}  // namespace k3
