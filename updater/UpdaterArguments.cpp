/*
 * Checks the updater's five GBK arguments: their count, the address through isDownloadAddress, and
 * the executable name. The name is read as UTF-16 and must be a bare name ending in .exe that
 * Windows would not open as a device.
 */
#include "updater/UpdaterArguments.h"

#include <algorithm>
#include <string_view>

#include "platform/DownloadAddress.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr std::size_t kArgumentCount = 5;

// For the wide file names below; the addresses are bytes.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Names that Windows opens as devices whatever their extension ("NUL.exe", "com1.exe").
bool isDeviceName(std::u16string_view name) {
  // Only the text before the first dot counts, without trailing spaces, so "nul .txt.exe" gives
  // "nul".
  std::u16string base(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(), [](char16_t c) { return lowerAscii(c); });
  if (base == u"con" || base == u"prn" || base == u"aux" || base == u"nul") return true;
  // This covers com1 to com9 and lpt1 to lpt9; "com0" and "com10" pass.
  return base.size() == 4 && (base.starts_with(u"com") || base.starts_with(u"lpt")) && base[3] >= u'1' &&
         base[3] <= u'9';
}

}  // namespace

bool isPlainExecutableName(const std::string& gbkName) {
  // Checked as UTF-16: in GBK the second byte of a Chinese character can be '\' or '|'.
  const std::u16string name = gbkToUtf16(gbkName);
  constexpr std::u16string_view kForbidden = u"\\/:*?\"<>|";
  if (name.empty() || name.front() == u'.' || name.front() == u' ') return false;
  for (const char16_t c : name) {
    // Control characters, DEL, the replacement character U+FFFD and path or wildcard signs are
    // refused.
    if (c < 0x20 || c == 0x7F || c == 0xFFFD || kForbidden.find(c) != std::u16string_view::npos) return false;
  }
  // A name of four characters or fewer has nothing before the extension; "a.exe", at five, is the
  // shortest name that can pass.
  if (name.size() <= 4 || isDeviceName(name)) return false;
  const std::u16string_view extension = std::u16string_view(name).substr(name.size() - 4);
  return std::equal(extension.begin(), extension.end(), u".exe",
                    [](char16_t a, char16_t b) { return lowerAscii(a) == b; });
}

ArgumentsReading readUpdaterArguments(const std::vector<std::string>& words) {
  ArgumentsReading reading;
  // With no words the status stays Missing; any count other than five is Invalid, with the count
  // named in problem.
  if (words.empty()) return reading;
  reading.status = ArgumentsStatus::Invalid;
  if (words.size() != kArgumentCount) {
    reading.problem = "需要5个参数，收到"_gbk + std::to_string(words.size()) + "个"_gbk;
    return reading;
  }
  reading.arguments = UpdaterArguments{words[0], words[1], words[2], words[3], words[4]};
  if (!isDownloadAddress(reading.arguments.updateUrl)) {
    reading.problem = "更新地址无效："_gbk + reading.arguments.updateUrl;
    return reading;
  }
  if (!isPlainExecutableName(reading.arguments.executableName)) {
    reading.problem = "程序文件名无效："_gbk + reading.arguments.executableName;
    return reading;
  }
  reading.status = ArgumentsStatus::Valid;
  return reading;
}

}  // namespace k3
