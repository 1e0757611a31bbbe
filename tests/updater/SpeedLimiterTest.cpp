// The speed limit: how long the download holds back, and that a new limit counts from the
// moment it is set.
#include <gtest/gtest.h>

#include "updater/SpeedLimiter.h"

namespace k3 {
namespace {

constexpr std::int64_t kKb = 1024;

TEST(SpeedLimiter, NoLimitNeverWaits) {
  SpeedLimiter limiter;
  EXPECT_EQ(limiter.waitMs(0, 100'000 * kKb), 0);
  EXPECT_EQ(limiter.chunkBytes(64 * kKb), 64 * kKb);
  limiter.setLimit(100 * kKb, 0, 0);
  limiter.setLimit(0, 10, 10 * kKb);
  EXPECT_EQ(limiter.waitMs(10, 100'000 * kKb), 0);
}

TEST(SpeedLimiter, WaitsUntilTheAverageKeepsToTheLimit) {
  SpeedLimiter limiter;
  limiter.setLimit(100 * kKb, 1000, 0);
  EXPECT_EQ(limiter.waitMs(1000, 0), 0);
  EXPECT_EQ(limiter.waitMs(1000, 50 * kKb), 500);
  EXPECT_EQ(limiter.waitMs(1300, 50 * kKb), 200);
  EXPECT_EQ(limiter.waitMs(2000, 100 * kKb), 0);
  EXPECT_EQ(limiter.waitMs(2000, 250 * kKb), 1500);
  // Rounded up, so the limit is never exceeded.
  EXPECT_EQ(limiter.waitMs(1000, 1), 1);
}

TEST(SpeedLimiter, ANewLimitCountsFromWhenItIsSet) {
  SpeedLimiter limiter;
  limiter.setLimit(10 * kKb, 0, 0);
  EXPECT_EQ(limiter.waitMs(0, 100 * kKb), 10'000);
  // Raised at 2 s after 100 KB: the earlier bytes are not held against the new limit.
  limiter.setLimit(100 * kKb, 2000, 100 * kKb);
  EXPECT_EQ(limiter.waitMs(2000, 100 * kKb), 0);
  EXPECT_EQ(limiter.waitMs(2000, 150 * kKb), 500);
  EXPECT_EQ(limiter.limit(), 100 * kKb);
}

TEST(SpeedLimiter, ReadsAQuarterSecondAtATimeUnderALimit) {
  SpeedLimiter limiter;
  limiter.setLimit(100 * kKb, 0, 0);
  EXPECT_EQ(limiter.chunkBytes(64 * kKb), 25 * kKb);
  limiter.setLimit(1 * kKb, 0, 0);
  EXPECT_EQ(limiter.chunkBytes(64 * kKb), 1 * kKb);
  limiter.setLimit(10'000 * kKb, 0, 0);
  EXPECT_EQ(limiter.chunkBytes(64 * kKb), 64 * kKb);
}

}  // namespace
}  // namespace k3
