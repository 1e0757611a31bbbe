/*
 * Builds every text the updater shows by joining GBK literals with numbers formatted here: sizes
 * in binary megabytes to two decimals, speeds in whole kilobytes per second, and times as hours,
 * minutes and seconds. The window and the flow fetch their labels and messages from these
 * functions, and the window reads the typed speed limit back through speedLimitBytesPerSecond.
 * Negative sizes, speeds and times show as zero.
 */
#include "updater/UpdaterTexts.h"

#include "text/GbkLiteral.h"

namespace k3::updater_text {
namespace {

// Binary megabyte: 1,048,576 bytes.
constexpr std::int64_t kMegabyte = 1024 * 1024;
// More digits than this would only come from a paste; a limit of 999,999,999 KB/s is none.
constexpr std::size_t kMaxLimitDigits = 9;

}  // namespace

std::string windowCaption(const std::string& shortName) { return "软件更新 "_gbk + shortName; }

std::string headline(const UpdaterArguments& arguments) {
  return arguments.shortName + "已更新至"_gbk + arguments.newestVersion + "版，正在为您升级至最新版本..."_gbk;
}

std::string currentVersion(const std::string& version) { return "当前版本："_gbk + version; }
std::string newestVersion(const std::string& version) { return "更新版本："_gbk + version; }
const std::string& pauseButton() { return "暂停下载"_gbk; }
const std::string& resumeButton() { return "继续下载"_gbk; }
const std::string& speedLimitLabel() { return "速度限制："_gbk; }
const std::string& speedLimitUnit() { return "KB/s（0为不限速）"_gbk; }

std::string megabytes(std::int64_t bytes) {
  if (bytes < 0) bytes = 0;
  // Whole megabytes and the remainder's hundredths are computed apart, both by integer division,
  // so the result rounds down; 1,572,864 bytes gives 1*100 + 524,288*100/1,048,576 = 150
  // hundredths.
  const std::int64_t hundredths = bytes / kMegabyte * 100 + bytes % kMegabyte * 100 / kMegabyte;
  const std::int64_t fraction = hundredths % 100;
  // A fraction below 10 gets a leading zero: 105 hundredths shows as "1.05", 150 as "1.50".
  return std::to_string(hundredths / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

std::string downloaded(std::int64_t received, std::int64_t total) {
  return "正在下载："_gbk + megabytes(received) + "M/" + megabytes(total) + "M";
}

std::string speed(std::int64_t bytesPerSecond) {
  // Integer division rounds down, so 1,500 bytes per second shows as 1 KB/s.
  return "下载速度："_gbk + std::to_string(bytesPerSecond < 0 ? 0 : bytesPerSecond / 1024) + " KB/s";
}

const std::string& pausedSpeed() { return "下载速度：0 KB"_gbk; }

std::string duration(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t hours = seconds / 3600;
  // 3,725 seconds gives 1 hour, (3,725 - 3,600) / 60 = 2 minutes and 5 seconds left over:
  // "1时2分5秒".
  const std::int64_t minutes = (seconds - 3600 * hours) / 60;
  const std::int64_t rest = seconds - 3600 * hours - 60 * minutes;
  return std::to_string(hours) + "时"_gbk + std::to_string(minutes) + "分"_gbk + std::to_string(rest) + "秒"_gbk;
}

std::string elapsed(std::int64_t seconds) { return "已用时间："_gbk + duration(seconds); }

std::string remaining(std::optional<std::int64_t> seconds) {
  // No estimate, shown as "--".
  return "剩余时间："_gbk + (seconds ? duration(*seconds) : std::string("--"));
}

const std::string& noFileLength() { return "更新失败!无法获取文件长度！"_gbk; }

std::string temporaryFileFailed(const std::string& path) {
  return "创建临时文件失败！文件可能被占用！请手动删除文件："_gbk + path;
}

const std::string& replaceFailed() { return "替换原文件失败!文件可能被占用!请尝试解除文件占用并重试"_gbk; }
const std::string& downloadInterrupted() { return "文件下载中断!请检查网络连接后重试"_gbk; }
const std::string& downloadIncomplete() { return "更新失败!下载的文件不完整！"_gbk; }
const std::string& notAnExecutable() { return "更新失败!下载的文件不是有效的程序！"_gbk; }
const std::string& wrongMachine() { return "更新失败!下载的程序不适用于本机的系统类型（32位/64位）！"_gbk; }

const std::string& noSignature() { return "更新失败!无法获取新版本的签名，未经签名的程序不会安装！原程序未改动"_gbk; }

const std::string& badSignature() { return "更新失败!新版本的签名无效，文件可能被篡改！原程序未改动"_gbk; }

std::string writeFailed(const std::string& path) { return "更新失败!写入临时文件失败，磁盘空间可能不足："_gbk + path; }

std::string newProgramFailedOldRestored(const std::string& path) {
  return "更新失败!新版本无法启动，已恢复原来的版本："_gbk + path;
}

std::string newProgramFailedOldKept(const std::string& path) {
  return "更新失败!新版本无法启动，原来的版本保存在："_gbk + path + "\r\n请将它改回原来的文件名后使用"_gbk;
}

std::string badArguments(const std::string& problem) {
  return "更新器启动参数错误："_gbk + problem +
         "\r\n用法：更新器.exe 软件名称 当前版本 最新版本 更新地址 程序文件名"_gbk;
}

const std::string& badArgumentsCaption() { return "软件更新"_gbk; }

std::int64_t speedLimitBytesPerSecond(const std::string& kilobytesText) {
  // Nine digits at most keeps 999,999,999 * 1024 well inside int64.
  if (kilobytesText.empty() || kilobytesText.size() > kMaxLimitDigits) return 0;
  std::int64_t kilobytes = 0;
  for (const char c : kilobytesText) {
    // Any character that is not an ASCII digit, a minus sign or space included, makes the whole
    // text count as no limit.
    if (c < '0' || c > '9') return 0;
    kilobytes = kilobytes * 10 + (c - '0');
  }
  // "250" gives 256,000 bytes per second.
  return kilobytes * 1024;
}

}  // namespace k3::updater_text
