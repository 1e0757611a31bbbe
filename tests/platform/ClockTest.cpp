// The real clock of each build: Unix time and the local time of the machine's zone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "tests/platform/MakeClock.h"
#include "text/CivilDate.h"

namespace k3::test {
namespace {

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

// In any zone the local time is the Unix time moved by whole quarter hours, 14 hours at most.
TEST(ClockTest, LocalNowIsTheUnixTimeOfSomeZone) {
  const auto clock = makeClock();
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::int64_t before = clock->unixNow();
    const LocalDateTime local = clock->localNow();
    if (clock->unixNow() != before) continue;
    const std::int64_t wall = daysFromCivil(local.year, local.month, local.day) * 86400 + local.hour * 3600 +
                              local.minute * 60 + local.second;
    EXPECT_EQ((wall - before) % 900, 0) << wall - before;
    EXPECT_LE(std::abs(wall - before), 14 * 3600) << wall - before;
    return;
  }
  FAIL() << "the second changed on every attempt";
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
