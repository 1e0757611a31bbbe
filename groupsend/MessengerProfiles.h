#pragma once
// The messengers whose chat windows the group send finds.  A profile names the programs that
// own a messenger's windows, the class of its chat windows (exact, or a pattern where the
// class carries a version) and the titles that are never chats.  Chromium and Qt programs of
// every kind share their window classes, so for them the owning program decides.
#include <memory>
#include <string>
#include <vector>

#include "platform/DesktopWindows.h"

namespace k3 {

class Pattern;

struct MessengerProfile {
  std::string kind;  // the messenger's name in the delivery record (GBK)
  // Image names of the owning program, compared ignoring ASCII letter case; none: any program.
  std::vector<std::string> processNames;
  std::string windowClass;                    // exact, case-sensitive
  std::shared_ptr<const Pattern> classPattern;  // when set: the whole class name matches it instead
  std::vector<std::u16string> excludedTitles;   // never chats, compared whole
  // The classic QQ and WeChat 3 chat classes: the classic excluded titles and fragments apply,
  // and any window of the class counts, shown or hidden, as it always has.
  bool classicRules = false;
};

// Classic QQ (TXGuiFoundation), WeChat 3 (ChatWnd), QQ on its Chromium shell
// (Chrome_WidgetWin_1 of QQ.exe) and WeChat 4 (Qt5<digits>QWindowIcon of Weixin.exe or
// WeChat.exe), in that order.
const std::vector<MessengerProfile>& builtInMessengerProfiles();

// A profile for a class pattern (ECMAScript, matched against the whole class name); null when
// the pattern does not compile.
std::shared_ptr<const Pattern> classPatternOf(const std::string& pattern);

// True when the window is one of the profile's chats: its class and owning program match, its
// title is not excluded, and (but under the classic rules) it is shown and no tool window.
bool isChatOf(const MessengerProfile& profile, const TopLevelWindow& window);

// The first profile the window is a chat of; null for none.
const MessengerProfile* chatProfileOf(const std::vector<MessengerProfile>& profiles, const TopLevelWindow& window);

}  // namespace k3
