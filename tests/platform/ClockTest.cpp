// The real clock of each build: Unix time, the local time and the zone's rules, which the draw
// schedule uses to turn announced Beijing draw times into Unix seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "tests/platform/MakeClock.h"

namespace k3::test {
namespace {

struct ZoneCase {
  const char* zone;
  LocalDateTime local;
  std::int64_t unix;
};

const ZoneCase kZoneCases[] = {
    {"Asia/Shanghai", {2024, 1, 1, 0, 0, 0}, 1704038400},
    {"Asia/Shanghai", {2024, 2, 29, 8, 40, 0}, 1709167200},   // first draw of a leap day
    {"Asia/Shanghai", {2025, 6, 30, 22, 10, 0}, 1751292600},  // last draw of a day
    // Fields out of range carry over into the next month and year.
    {"Asia/Shanghai", {2024, 2, 30, 12, 0, 0}, 1709265600},
    {"Asia/Shanghai", {2024, 13, 1, 0, 0, 0}, 1735660800},
    {"Asia/Shanghai", {2024, 12, 31, 24, 0, 0}, 1735660800},
    {"Europe/Berlin", {2024, 1, 15, 12, 0, 0}, 1705316400},   // winter time, UTC+1
    {"Europe/Berlin", {2024, 7, 1, 12, 0, 0}, 1719828000},    // summer time, UTC+2
    {"Europe/Berlin", {2024, 3, 31, 1, 59, 59}, 1711846799},  // the last second before the change
    {"Europe/Berlin", {2024, 3, 31, 3, 0, 0}, 1711846800},    // and the first after it
};

// The civil date-time of Unix seconds in a zone `offset` seconds east of UTC.
LocalDateTime civil(std::int64_t unix, int offset) {
  const std::time_t shifted = static_cast<std::time_t>(unix + offset);
  const std::tm* fields = std::gmtime(&shifted);
  return LocalDateTime{fields->tm_year + 1900, fields->tm_mon + 1, fields->tm_mday,
                       fields->tm_hour,        fields->tm_min,     fields->tm_sec};
}

TEST(ClockTest, UnixNowIsTheSystemTime) {
  const auto clock = makeClock();
  const std::time_t before = std::time(nullptr);
  const std::int64_t now = clock->unixNow();
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(ClockTest, LocalDateTimesFollowTheZoneRules) {
  const auto clock = makeClock();
  int checked = 0;
  for (const ZoneCase& c : kZoneCases) {
    if (!enterTimeZone(c.zone)) continue;
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.local.year) + "-" + std::to_string(c.local.month) + "-" +
                 std::to_string(c.local.day) + " " + std::to_string(c.local.hour) + ":" +
                 std::to_string(c.local.minute) + ":" + std::to_string(c.local.second));
    EXPECT_EQ(clock->localToUnix(c.local), c.unix);
    ++checked;
  }
  EXPECT_GT(checked, 0) << "the process is in none of the zones of the table; run it with TZ=Asia/Shanghai";
}

TEST(ClockTest, LocalNowIsBeijingTimeInBeijing) {
  if (!enterTimeZone("Asia/Shanghai")) GTEST_SKIP() << "only in Beijing time (TZ=Asia/Shanghai)";
  const auto clock = makeClock();
  // Read until both readings fall in one second.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::int64_t before = clock->unixNow();
    const LocalDateTime local = clock->localNow();
    if (clock->unixNow() != before) continue;
    EXPECT_EQ(local, civil(before, 8 * 3600));
    return;
  }
  FAIL() << "the second changed on every attempt";
}

TEST(ClockTest, LocalNowConvertsBackToUnixNow) {
  const auto clock = makeClock();
  const std::int64_t before = clock->unixNow();
  const std::int64_t local = clock->localToUnix(clock->localNow());
  const std::int64_t after = clock->unixNow();
  EXPECT_GE(local, before);
  EXPECT_LE(local, after);
}

TEST(ClockTest, MillisecondsSinceStartFollowRealTime) {
  const auto clock = makeClock();
  const std::uint64_t first = clock->millisecondsSinceStart();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::uint64_t second = clock->millisecondsSinceStart();
  EXPECT_GT(first, 0u);
  // The Windows tick count moves in steps of about 16 ms.
  EXPECT_GE(second - first, 180u);
  EXPECT_LT(second - first, 10000u);
}

}  // namespace
}  // namespace k3::test
