// What the updater's window and messages say, byte for byte.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "updater/UpdaterTexts.h"

namespace k3 {
namespace {

namespace text = updater_text;

// The caption takes only the short name. The headline joins the short name and the newest version,
// and each version line shows the version text as given.
TEST(UpdaterTexts, TheWindowNamesTheProgramAndTheVersions) {
  const UpdaterArguments arguments{"曜衡江苏快3全能版"_gbk, "1.46", "1.5", "http://h/x.exe", "x.exe"};
  EXPECT_EQ(text::windowCaption(arguments.shortName), "软件更新 曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(text::headline(arguments), "曜衡江苏快3全能版已更新至1.5版，正在为您升级至最新版本..."_gbk);
  EXPECT_EQ(text::currentVersion("1.46"), "当前版本：1.46"_gbk);
  EXPECT_EQ(text::newestVersion("1.5"), "更新版本：1.5"_gbk);
  EXPECT_EQ(text::pauseButton(), "暂停下载"_gbk);
  EXPECT_EQ(text::resumeButton(), "继续下载"_gbk);
  EXPECT_EQ(text::speedLimitLabel(), "速度限制："_gbk);
}

// Hours do not wrap at 24: 90061 seconds are 25×3600 + 60 + 1, shown as 25 hours, 1 minute, 1
// second. A negative count shows as zero, and an unknown remaining time as dashes.
TEST(UpdaterTexts, DurationsInHoursMinutesAndSeconds) {
  const struct {
    std::int64_t seconds;
    std::string text;
  } cases[] = {
      {0, "0时0分0秒"_gbk},    {59, "0时0分59秒"_gbk},    {60, "0时1分0秒"_gbk}, {3599, "0时59分59秒"_gbk},
      {3600, "1时0分0秒"_gbk}, {90061, "25时1分1秒"_gbk}, {-5, "0时0分0秒"_gbk},
  };
  for (const auto& c : cases) EXPECT_EQ(text::duration(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(text::elapsed(61), "已用时间：0时1分1秒"_gbk);
  EXPECT_EQ(text::remaining(3661), "剩余时间：1时1分1秒"_gbk);
  EXPECT_EQ(text::remaining(std::nullopt), "剩余时间：--"_gbk);
}

// Two decimals are cut, not rounded: one byte short of 1 MB shows 0.99, and kMb/20 is 52428 bytes,
// 0.04999 MB, shown as 0.04. 5 GB gives 5120.00, so counts beyond 32 bits must work; negatives
// show 0.00.
TEST(UpdaterTexts, MegabytesNeverShowAPartAsTheWhole) {
  constexpr std::int64_t kMb = 1024 * 1024;
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {kMb, "1.00"},
      {kMb - 1, "0.99"},
      {kMb + kMb / 2, "1.50"},
      {10 * kMb + 10486, "10.01"},
      {kMb / 20, "0.04"},
      {5LL * 1024 * kMb, "5120.00"},
      {-1, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::megabytes(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(text::downloaded(kMb / 2, 3 * kMb), "正在下载：0.50M/3.00M"_gbk);
}

// Whole kilobytes, cut down, so 1023 bytes a second show as 0 KB/s. The paused text has no
// per-second unit.
TEST(UpdaterTexts, SpeedInKilobytes) {
  EXPECT_EQ(text::speed(2048), "下载速度：2 KB/s"_gbk);
  EXPECT_EQ(text::speed(1023), "下载速度：0 KB/s"_gbk);
  EXPECT_EQ(text::pausedSpeed(), "下载速度：0 KB"_gbk);
}

// Only plain decimal digits count: a sign, a space, a letter or the empty text gives 0. Leading
// zeros read in base ten, so 007 is 7×1024 = 7168. Seven digits are taken, ten are refused.
TEST(UpdaterTexts, TheSpeedLimitIsKilobytesTimes1024) {
  const struct {
    const char* typed;
    std::int64_t bytesPerSecond;
  } cases[] = {
      {"100", 102400}, {"1", 1024}, {"0", 0},  {"", 0},           {"007", 7168}, {"9999999", 9999999LL * 1024},
      {"12a", 0},      {"-5", 0},   {" 5", 0}, {"1234567890", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(text::speedLimitBytesPerSecond(c.typed), c.bytesPerSecond) << c.typed;
}

TEST(UpdaterTexts, Messages) {
  EXPECT_EQ(text::noFileLength(), "更新失败!无法获取文件长度！"_gbk);
  EXPECT_EQ(text::temporaryFileFailed("C:\\k3\\a.exe.download"),
            "创建临时文件失败！文件可能被占用！请手动删除文件：C:\\k3\\a.exe.download"_gbk);
  EXPECT_EQ(text::replaceFailed(), "替换原文件失败!文件可能被占用!请尝试解除文件占用并重试"_gbk);
  EXPECT_EQ(
      text::badArguments("需要5个参数，收到1个"_gbk),
      "更新器启动参数错误：需要5个参数，收到1个\r\n用法：更新器.exe 软件名称 当前版本 最新版本 更新地址 程序文件名"_gbk);
}

}  // namespace
}  // namespace k3
