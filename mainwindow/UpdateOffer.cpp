#include "mainwindow/UpdateOffer.h"

#include <charconv>

#include "platform/DownloadAddress.h"
#include "platform/MessageBoxes.h"
#include "platform/UpdaterLauncher.h"
#include "settings/AppInfo.h"
#include "text/GbkLiteral.h"

namespace k3 {

float versionNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  if (begin != end && *begin == '+') ++begin;
  float number = 0;
  // from_chars, not strtof: the decimal point must not depend on the C locale.
  if (std::from_chars(begin, end, number, std::chars_format::fixed).ec != std::errc{}) return 0;
  return number;
}

bool UpdateOffer::checkForUpdate(const std::string& latestVersion, const std::string& updateUrl) {
  if (!(versionNumber(latestVersion) > versionNumber(appInfo_->version))) return true;
  // An offer the updater would refuse ends the program on either answer, at every start.
  if (!isDownloadAddress(updateUrl)) {
    if (log_) log_("update " + latestVersion + " not offered: \"" + updateUrl + "\" is no http or https address");
    return true;
  }
  if (beforePrompt_) beforePrompt_();
  const std::string prompt = appInfo_->shortName + "已经更新至"_gbk + latestVersion + "\r\n点击确定立即更新"_gbk;
  if (messages_->show(prompt, MessageButtons::OkCancel, MessageIcon::None) != MessageAnswer::Ok) return false;
  launcher_->launchUpdater(appInfo_->shortName, appInfo_->version, latestVersion, updateUrl,
                           programFileName_.empty() ? appInfo_->fullTitle + ".exe" : programFileName_);
  return false;
}

}  // namespace k3
