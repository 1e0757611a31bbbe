#pragma once
// Messengers the user adds without a new build: one line each in a section of 配置.ini,
//
//   [群发聊天程序]
//   企业微信=WXWork.exe | WeWorkMessageWnd | 企业微信
//
// that is: the name the delivery record gives it = the owning programs (separated by ;) | the
// chat window's class (between slashes: a pattern the whole class must match) | titles that are
// never chats (separated by ;, may be left out).  The user's messengers are looked at after the
// built-in ones.
#include <string>
#include <string_view>
#include <vector>

#include "groupsend/MessengerProfiles.h"

namespace k3 {

// The section's name, GBK.
std::string userMessengerSection();

struct MessengerLineError {
  int line = 0;        // 1-based line of the settings file
  std::string reason;  // GBK, for the user
};

struct UserMessengerProfiles {
  std::vector<MessengerProfile> profiles;
  std::vector<MessengerLineError> errors;  // lines refused; the others are read
};

// Reads the section from the settings file's whole text (GBK); no section: nothing.
UserMessengerProfiles readUserMessengerProfiles(std::string_view settingsText);

}  // namespace k3
