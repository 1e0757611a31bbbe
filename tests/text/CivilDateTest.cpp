/*
 * Checks the conversion between calendar dates and a signed day count in which 1970-01-01 is day
 * 0, both ways: fixed dates, a dense round trip, leap rules and days past a month's end.
 */
#include <gtest/gtest.h>

#include "text/CivilDate.h"

namespace k3 {
namespace {

TEST(CivilDate, DayCounts) {
  // Each date sits beside its day number: 1970-03-01 is 59 because January adds 31 days and
  // February 1970 adds 28, and 2000-03-01 is one past 2000-02-29 because 2000 is a leap century.
  struct Case {
    int year, month, day;
    long long days;
  } cases[] = {
      {1970, 1, 1, 0},     {1969, 12, 31, -1},    {1970, 3, 1, 59},        {2000, 2, 29, 11016},
      {2000, 3, 1, 11017}, {2026, 12, 11, 20798}, {1900, 3, 1, -25508},    {1601, 1, 1, -134774},
      {2100, 3, 1, 47541}, {1, 1, 1, -719162},    {9999, 12, 31, 2932896},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(civilFromDays(c.days), (CivilDate{c.year, c.month, c.day})) << c.days;
  }
}

TEST(CivilDate, RoundTripAcrossLeapYearsAndCenturies) {
  // A step of 7 reaches about 2190 years on each side of 1970 in some 228600 round trips.
  for (std::int64_t days = -800000; days < 800000; days += 7) {
    ASSERT_EQ(daysFromCivil(civilFromDays(days)), days);
  }
  // Every day of four centuries, one of them (2000) a leap century: no gaps, no repeats.
  CivilDate previous = civilFromDays(daysFromCivil(1899, 12, 31));
  for (std::int64_t days = daysFromCivil(1900, 1, 1); days <= daysFromCivil(2299, 12, 31); ++days) {
    const CivilDate date = civilFromDays(days);
    ASSERT_EQ(daysFromCivil(date), days);
    const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    // Otherwise the date must be day 1 following the previous month's last day, with December
    // going on to January.
    const bool nextMonth = date.day == 1 && previous.day == daysInMonth(previous.year, previous.month) &&
                           (date.month == previous.month + 1 || (date.month == 1 && previous.month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << date.year << "-" << date.month << "-" << date.day;
    previous = date;
  }
}

TEST(CivilDate, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2026));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2026, 4), 30);
  EXPECT_EQ(daysInMonth(2026, 12), 31);
  EXPECT_EQ(daysFromCivil(2024, 3, 1) - daysFromCivil(2024, 2, 28), 2);
  EXPECT_EQ(daysFromCivil(2100, 3, 1) - daysFromCivil(2100, 2, 28), 1);
}

TEST(CivilDate, DaysOutsideTheMonthCountOn) {
  // A day past the month's end, or day 0, is not refused but counted on: January 32 is February 1,
  // and March 0 of 2026 is February 28 because 2026 is not a leap year.
  EXPECT_EQ(daysFromCivil(2026, 1, 32), daysFromCivil(2026, 2, 1));
  EXPECT_EQ(daysFromCivil(2026, 3, 0), daysFromCivil(2026, 2, 28));
}

}  // namespace
}  // namespace k3
