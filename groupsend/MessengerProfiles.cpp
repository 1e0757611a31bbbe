#include "groupsend/MessengerProfiles.h"

#include <algorithm>

#include "groupsend/ChatTitles.h"
#include "text/AsciiCase.h"
#include "text/GbkLiteral.h"
#include "text/Pattern.h"

namespace k3 {
namespace {

bool classMatches(const MessengerProfile& profile, const std::string& className) {
  if (profile.classPattern) return profile.classPattern->matchWhole(className).has_value();
  return className == profile.windowClass;
}

bool processMatches(const MessengerProfile& profile, const std::string& processName) {
  if (profile.processNames.empty()) return true;
  return std::any_of(profile.processNames.begin(), profile.processNames.end(),
                     [&processName](const std::string& name) { return equalsIgnoringCase(name, processName); });
}

}  // namespace

std::shared_ptr<const Pattern> classPatternOf(const std::string& pattern) {
  auto compiled = std::make_shared<const Pattern>(pattern);
  return compiled->valid() ? compiled : nullptr;
}

const std::vector<MessengerProfile>& builtInMessengerProfiles() {
  static const std::vector<MessengerProfile> profiles = [] {
    std::vector<MessengerProfile> built;
    built.push_back({"QQ", {}, kQqWindowClass, nullptr, {}, true});
    built.push_back({"微信"_gbk, {}, kWeChatWindowClass, nullptr, {}, true});
    // Its main panel is titled QQ; a chat opened on its own bears the chat's name.
    built.push_back({"QQ新版"_gbk, {"QQ.exe"}, "Chrome_WidgetWin_1", nullptr, {u"", u"QQ"}, false});
    // Qt names the class after its version (Qt51514QWindowIcon today); the main window is
    // titled 微信, or Weixin in the English interface.
    built.push_back({"微信4"_gbk, {"Weixin.exe", "WeChat.exe"}, "", classPatternOf(R"(Qt5\d+QWindowIcon)"),
                     {u"", u"微信", u"Weixin"}, false});
    return built;
  }();
  return profiles;
}

bool isChatOf(const MessengerProfile& profile, const TopLevelWindow& window) {
  if (!classMatches(profile, window.className) || !processMatches(profile, window.processName)) return false;
  if (std::find(profile.excludedTitles.begin(), profile.excludedTitles.end(), window.title) !=
      profile.excludedTitles.end())
    return false;
  if (profile.classicRules) return isChatTitle(window.title);
  // A hidden window or a tool window (a pop-up, a tray menu) is no chat the user can see.
  return window.visible && !window.toolWindow && !window.title.empty();
}

const MessengerProfile* chatProfileOf(const std::vector<MessengerProfile>& profiles, const TopLevelWindow& window) {
  for (const MessengerProfile& profile : profiles) {
    if (isChatOf(profile, window)) return &profile;
  }
  return nullptr;
}

}  // namespace k3
