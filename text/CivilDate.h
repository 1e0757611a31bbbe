#pragma once
// Dates of the proleptic Gregorian calendar counted as days from 1970-01-01: the one piece of
// calendar arithmetic that the clock, the data texts, the issue order and the service share.
#include <cstdint>

namespace k3 {

struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  bool operator==(const CivilDate&) const = default;
};

bool isLeapYear(int year);
// Days of `month` (1 to 12) in `year`.
int daysInMonth(int year, int month);

// Days from 1970-01-01 to the date; negative before it.  Month 1 to 12; a day past the end of
// the month (or below 1) counts on into the next month (or back into the previous one).
std::int64_t daysFromCivil(int year, int month, int day);
inline std::int64_t daysFromCivil(const CivilDate& date) { return daysFromCivil(date.year, date.month, date.day); }

// The date `days` after 1970-01-01.
CivilDate civilFromDays(std::int64_t days);

}  // namespace k3
