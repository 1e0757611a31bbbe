/*
 * Converts between proleptic Gregorian dates and a signed day count from 1970-01-01. Both
 * directions use the same March-based 400-year eras and a flooring division, so dates before the
 * epoch work too.
 */
#include "text/CivilDate.h"

namespace k3 {
namespace {

// Rounds toward negative infinity where built-in division truncates. For example, floorDivide(-1,
// 400) is -1, not 0, so the year before year 0 falls in era -1.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr std::int64_t kDaysPerEra = 146097;         // 400 years
constexpr std::int64_t kEpochFromEraStart = 719468;  // 0000-03-01 to 1970-01-01

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Counts in eras of 400 years that begin on 1 March, so the leap day ends a year.
std::int64_t daysFromCivil(int year, int month, int day) {
  // January and February count as months of the previous year. For 2000-03-01 this gives era 5,
  // year of era 0 and day of year 0, so the result is 5 * 146097 - 719468 = 11017.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = floorDivide(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - kEpochFromEraStart;
}

CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + kEpochFromEraStart;
  const std::int64_t era = floorDivide(z, kDaysPerEra);
  const std::int64_t dayOfEra = z - era * kDaysPerEra;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula of daysFromCivil. Day of year 31 gives (157) / 153 = 1, which is
  // April, and then day 31 - 31 + 1 = 1.
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

}  // namespace k3
