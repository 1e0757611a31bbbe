// The figures of a running download: time used without the pauses, the speed of the last
// refresh, the time left, and a download that starts over.
#include <gtest/gtest.h>

#include "updater/DownloadProgress.h"

namespace k3 {
namespace {

constexpr std::int64_t kKb = 1024;

TEST(DownloadProgress, SpeedIsThatOfTheLastRefresh) {
  DownloadProgress progress(10'000 * kKb);
  progress.start(0, 0);
  progress.sample(1000, 100 * kKb);
  EXPECT_EQ(progress.bytesPerSecond(), 100 * kKb);
  progress.sample(2000, 300 * kKb);
  EXPECT_EQ(progress.bytesPerSecond(), 200 * kKb);
  progress.sample(2500, 400 * kKb);
  EXPECT_EQ(progress.bytesPerSecond(), 200 * kKb);
  EXPECT_EQ(progress.received(), 400 * kKb);
}

TEST(DownloadProgress, TimeUsedLeavesOutThePauses) {
  DownloadProgress progress(1000 * kKb);
  progress.start(0, 0);
  progress.sample(1000, 10 * kKb);
  progress.sample(1500, 15 * kKb);
  progress.stop(1500);
  EXPECT_EQ(progress.bytesPerSecond(), 0);
  progress.start(60'000, 15 * kKb);
  progress.sample(61'000, 25 * kKb);
  EXPECT_EQ(progress.elapsedSeconds(), 2);  // 2.5 s running
  EXPECT_EQ(progress.bytesPerSecond(), 10 * kKb);
}

TEST(DownloadProgress, TimeLeftAtTheRecentSpeed) {
  DownloadProgress progress(1000 * kKb);
  progress.start(0, 0);
  EXPECT_EQ(progress.secondsLeft(), std::nullopt);
  for (int second = 1; second <= 3; ++second) progress.sample(second * 1000, second * 100 * kKb);
  EXPECT_EQ(progress.secondsLeft(), 7);  // 700 KB at 100 KB/s
  // A slower speed shows within the last few seconds.
  for (int second = 4; second <= 12; ++second) progress.sample(second * 1000, (300 + (second - 3) * 10) * kKb);
  EXPECT_EQ(progress.received(), 390 * kKb);
  EXPECT_EQ(progress.secondsLeft(), 61);  // 610 KB at 10 KB/s
  // Rounded up: a fraction of a second is still time left.
  progress.sample(13'000, 999 * kKb);
  ASSERT_TRUE(progress.secondsLeft());
  EXPECT_GE(*progress.secondsLeft(), 1);
  progress.sample(14'000, 1000 * kKb);
  EXPECT_EQ(progress.secondsLeft(), 0);
}

TEST(DownloadProgress, NoBytesMeansTheTimeLeftIsUnknown) {
  DownloadProgress progress(1000 * kKb);
  progress.start(0, 0);
  for (int second = 1; second <= 8; ++second) progress.sample(second * 1000, 0);
  EXPECT_EQ(progress.secondsLeft(), std::nullopt);
  EXPECT_EQ(progress.bytesPerSecond(), 0);
}

TEST(DownloadProgress, AStartOverForgetsTheEarlierBytes) {
  DownloadProgress progress(1000 * kKb);
  progress.start(0, 0);
  progress.sample(1000, 500 * kKb);
  // The server sent the whole file again: the download is back at 0.
  progress.sample(2000, 20 * kKb);
  EXPECT_EQ(progress.bytesPerSecond(), 0);
  EXPECT_EQ(progress.secondsLeft(), std::nullopt);
  progress.sample(3000, 120 * kKb);
  EXPECT_EQ(progress.bytesPerSecond(), 100 * kKb);
  EXPECT_EQ(progress.secondsLeft(), 9);
}

TEST(DownloadProgress, ShareOfTheWholeInPermille) {
  DownloadProgress small(3);
  small.start(0, 1);
  EXPECT_EQ(small.permille(), 333);
  // Files beyond 2 GB do not overflow.
  const std::int64_t huge = 6LL * 1024 * 1024 * 1024;
  DownloadProgress large(huge);
  large.start(0, huge / 2);
  EXPECT_EQ(large.permille(), 500);
  large.sample(1000, huge);
  EXPECT_EQ(large.permille(), 1000);
  EXPECT_EQ(DownloadProgress(0).permille(), 0);
}

}  // namespace
}  // namespace k3
