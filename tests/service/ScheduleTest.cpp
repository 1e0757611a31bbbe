#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "service/draws/BeijingTime.h"
#include "service/draws/IssueSchedule.h"

namespace k3::drawd {
namespace {

std::int64_t beijing(int y, int mo, int d, int h, int mi, int s = 0) { return unixFromBeijing({{y, mo, d}, h, mi, s}); }

TEST(BeijingTime, IsUtcPlusEightWhateverTheMachineZone) {
  setenv("TZ", "America/New_York", 1);
  tzset();
  EXPECT_EQ(beijing(1970, 1, 1, 8, 0), 0);
  EXPECT_EQ(beijing(2000, 1, 1, 8, 0), 946684800);
  EXPECT_EQ(formatDateTime(beijingFromUnix(946684800 - 1)), "2000-01-01 07:59:59");
  EXPECT_EQ(formatDateTime(beijingFromUnix(-1)), "1970-01-01 07:59:59");
  unsetenv("TZ");
  tzset();
}

TEST(BeijingTime, AddDaysCrossesLeapDaysAndYears) {
  EXPECT_EQ(addDays({2028, 2, 28}, 1), (CivilDate{2028, 2, 29}));
  EXPECT_EQ(addDays({2100, 2, 28}, 1), (CivilDate{2100, 3, 1}));
  EXPECT_EQ(addDays({2026, 12, 31}, 1), (CivilDate{2027, 1, 1}));
  EXPECT_EQ(addDays({2027, 1, 1}, -1), (CivilDate{2026, 12, 31}));
}

TEST(BeijingTime, ParsesOnlyWellFormedValidTexts) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2026-12-11 15:20:00", true},
      {"2028-02-29 00:00:00", true},
      {"2026-02-29 08:40:00", false},
      {"2026-13-01 08:40:00", false},
      {"2026-12-11 24:00:00", false},
      {"2026-12-11 15:60:00", false},
      {"2026-12-11 15:20", false},
      {"2026/12/11 15:20:00", false},
      {"2026-12-11T15:20:00", false},
      {"2026-12-11 15:20:0x", false},
      {"", false},
      {"2026-12-11 15:20:00 ", false},
  };
  for (const auto& c : cases) {
    const auto parsed = parseDateTime(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
    if (parsed) {
      EXPECT_EQ(formatDateTime(*parsed), c.text);
    }
  }
  EXPECT_EQ(parseDatePrefix("20261211"), (CivilDate{2026, 12, 11}));
  for (const char* bad : {"2026121", "202612110", "20261232", "20260229", "2026121a", "-2026121"}) {
    EXPECT_FALSE(parseDatePrefix(bad)) << bad;
  }
}

TEST(IssueSchedule, IssueOfAMoment) {
  struct Case {
    std::int64_t moment;
    CivilDate date;
    int issue;
  } cases[] = {
      {beijing(2026, 12, 11, 0, 0), {2026, 12, 10}, 82},  // after midnight: yesterday's last
      {beijing(2026, 12, 11, 8, 39, 59), {2026, 12, 10}, 82},
      {beijing(2026, 12, 11, 8, 40, 0), {2026, 12, 11}, 1},  // due at its own second
      {beijing(2026, 12, 11, 8, 49, 59), {2026, 12, 11}, 1},
      {beijing(2026, 12, 11, 8, 50, 0), {2026, 12, 11}, 2},
      {beijing(2026, 12, 11, 15, 20, 0), {2026, 12, 11}, 41},
      {beijing(2026, 12, 11, 22, 9, 59), {2026, 12, 11}, 81},
      {beijing(2026, 12, 11, 22, 10, 0), {2026, 12, 11}, 82},
      {beijing(2026, 12, 11, 23, 59, 59), {2026, 12, 11}, 82},
      {beijing(2027, 1, 1, 1, 0, 0), {2026, 12, 31}, 82},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latestSlotAt(c.moment), (IssueSlot{c.date, c.issue})) << formatDateTime(beijingFromUnix(c.moment));
  }
}

TEST(IssueSchedule, NextDrawAcrossDaysMonthsAndYears) {
  struct Case {
    std::int64_t moment;
    const char* prefix;
    int issue;
    const char* time;
  } cases[] = {
      {beijing(2026, 12, 11, 7, 0), "20261211", 1, "2026-12-11 08:40:00"},
      {beijing(2026, 12, 11, 8, 40), "20261211", 2, "2026-12-11 08:50:00"},  // strictly after
      {beijing(2026, 12, 11, 15, 25), "20261211", 42, "2026-12-11 15:30:00"},
      {beijing(2026, 12, 11, 22, 0), "20261211", 82, "2026-12-11 22:10:00"},
      {beijing(2026, 12, 11, 22, 10), "20261212", 1, "2026-12-12 08:40:00"},
      {beijing(2026, 12, 31, 23, 0), "20270101", 1, "2027-01-01 08:40:00"},
      {beijing(2028, 2, 28, 22, 30), "20280229", 1, "2028-02-29 08:40:00"},
  };
  for (const auto& c : cases) {
    const IssueSlot next = firstSlotAfter(c.moment);
    EXPECT_EQ(prefixOf(next), c.prefix);
    EXPECT_EQ(next.issue, c.issue);
    EXPECT_EQ(drawTimeTextOf(next), c.time);
  }
}

TEST(IssueSchedule, StepsThroughEightyTwoDrawsADay) {
  IssueSlot slot{{2026, 12, 11}, 1};
  std::int64_t previous = drawTimeOf(slot);
  for (int i = 2; i <= 82; ++i) {
    slot = nextSlot(slot);
    EXPECT_EQ(drawTimeOf(slot) - previous, 600);
    previous = drawTimeOf(slot);
  }
  EXPECT_EQ(drawTimeTextOf(slot), "2026-12-11 22:10:00");
  EXPECT_EQ(nextSlot(slot), (IssueSlot{{2026, 12, 12}, 1}));
  EXPECT_EQ(previousSlot(IssueSlot{{2027, 1, 1}, 1}), (IssueSlot{{2026, 12, 31}, 82}));
  EXPECT_EQ(slotOf("20261211", 41), (IssueSlot{{2026, 12, 11}, 41}));
  EXPECT_FALSE(slotOf("20261211", 83));
  EXPECT_FALSE(slotOf("20261211", 0));
  EXPECT_FALSE(slotOf("2026-12-11", 1));
}

}  // namespace
}  // namespace k3::drawd
