#pragma once
// Calendar arithmetic in Beijing time.  China keeps UTC+8 all year, so a fixed offset gives
// the same answer on any machine whatever its time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/CivilDate.h"

namespace k3::drawd {

inline constexpr std::int64_t kBeijingOffsetSeconds = 8 * 3600;

using k3::CivilDate;
using k3::civilFromDays;
using k3::daysFromCivil;  // days since 1970-01-01

struct BeijingDateTime {
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const BeijingDateTime&) const = default;
};

bool isValidDate(const CivilDate& date);
CivilDate addDays(const CivilDate& date, int days);

BeijingDateTime beijingFromUnix(std::int64_t unixSeconds);
std::int64_t unixFromBeijing(const BeijingDateTime& time);

// "YYYY-MM-DD HH:MM:SS", the form of a draw time.
std::string formatDateTime(const BeijingDateTime& time);
std::optional<BeijingDateTime> parseDateTime(std::string_view text);

// "YYYYMMDD", the form of an issue prefix.
std::string formatDatePrefix(const CivilDate& date);
std::optional<CivilDate> parseDatePrefix(std::string_view text);

}  // namespace k3::drawd
