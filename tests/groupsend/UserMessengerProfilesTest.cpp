// Messengers the user adds in the settings file: lines read, bad lines refused by number, and
// the profiles they make list the right windows.
#include <gtest/gtest.h>

#include <string>

#include "groupsend/UserMessengerProfiles.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// Every window built here has handle 7, so the cases below differ only in class name, process name
// and title.
TopLevelWindow window(std::string className, std::string process, std::u16string title) {
  TopLevelWindow made;
  made.handle = 7;
  made.className = std::move(className);
  made.processName = std::move(process);
  made.title = std::move(title);
  return made;
}

// Only the lines under [群发聊天程序] are expected to become profiles. The 企业微信 line under the first
// section and the line under [其他] are skipped, and neither the ; line nor the blank line counts as
// an error. Profiles keep the order of their lines in the file.
TEST(UserMessengerProfilesTest, TheSectionsLinesBecomeProfilesThatListOnlyTheirChats) {
  const std::string settings =
      "[曜衡江苏快3全能版]\r\n"
      "企业微信=WXWork.exe | WeWork\r\n"  // another section: not a profile
      "[群发聊天程序]\r\n"
      "; 企业微信的聊天窗口\r\n"
      "企业微信=WXWork.exe | WeWorkMessageWnd | 企业微信\r\n"
      "\r\n"
      "钉钉 = DingTalk.exe;DingTalkLite.exe | /StandardFrame_\\d+/\r\n"
      "[其他]\r\n"
      "某程序=x.exe | y\r\n"_gbk;
  const UserMessengerProfiles read = readUserMessengerProfiles(settings);
  // No errors also shows that the spaces around = and |, and the two program names joined by ; in
  // the 钉钉 line, are accepted.
  EXPECT_TRUE(read.errors.empty());
  ASSERT_EQ(read.profiles.size(), 2u);
  EXPECT_EQ(read.profiles[0].kind, "企业微信"_gbk);
  EXPECT_EQ(read.profiles[1].kind, "钉钉"_gbk);

  // The cases show the matching rules. The process name is compared without case (wxwork.exe). A
  // title equal to the third field (企业微信) is refused, and so is an empty title. A plain class must
  // be equal (WeWorkMessageWndX is refused). A class between slashes is a pattern, and the refusal
  // of both StandardFrame_ and xStandardFrame_12 shows that it must match the whole class name.
  // Any program of the ; list can match (DingTalkLite.exe).
  const struct {
    TopLevelWindow window;
    const char* kind;  // UTF-8; null: no chat
  } cases[] = {
      {window("WeWorkMessageWnd", "WXWork.exe", u"项目群😀"), "企业微信"},
      {window("WeWorkMessageWnd", "wxwork.exe", u"项目群"), "企业微信"},
      {window("WeWorkMessageWnd", "WXWork.exe", u"企业微信"), nullptr},  // its main window
      {window("WeWorkMessageWnd", "WXWork.exe", u""), nullptr},
      {window("WeWorkMessageWnd", "other.exe", u"项目群"), nullptr},
      {window("WeWorkMessageWndX", "WXWork.exe", u"项目群"), nullptr},
      {window("StandardFrame_12", "DingTalkLite.exe", u"钉钉群"), "钉钉"},
      {window("StandardFrame_", "DingTalk.exe", u"钉钉群"), nullptr},
      {window("xStandardFrame_12", "DingTalk.exe", u"钉钉群"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.className + " " + c.window.processName);
    const MessengerProfile* profile = chatProfileOf(read.profiles, c.window);
    if (c.kind == nullptr) {
      EXPECT_EQ(profile, nullptr);
    } else {
      ASSERT_NE(profile, nullptr);
      // Profile kinds are GBK, so the UTF-8 literal of the case is converted before the
      // comparison.
      EXPECT_EQ(profile->kind, utf8ToGbk(c.kind));
    }
  }
}

TEST(UserMessengerProfilesTest, ABadLineIsRefusedByItsNumberAndTheOthersAreRead) {
  const std::string settings =
      "[群发聊天程序]\n"
      "企业微信 WXWork.exe | WeWorkMessageWnd\n"  // 2: no =
      "=WXWork.exe | WeWorkMessageWnd\n"          // 3: no name
      "企业微信=WXWork.exe\n"                     // 4: no class
      "任何程序= | Chrome_WidgetWin_1\n"          // 5: no program: a class alone never makes a chat
      "坏模式=a.exe | /Qt5(\\d+QWindowIcon/\n"    // 6: a pattern that does not compile
      "太多段=a.exe | b | c | d\n"                // 7
      "没有类=a.exe |  | c\n"                     // 8
      "好的=Good.exe | GoodWnd\n"_gbk;
  const UserMessengerProfiles read = readUserMessengerProfiles(settings);
  ASSERT_EQ(read.profiles.size(), 1u);
  EXPECT_EQ(read.profiles[0].kind, "好的"_gbk);
  ASSERT_EQ(read.errors.size(), 7u);
  for (std::size_t i = 0; i < read.errors.size(); ++i) {
    EXPECT_EQ(read.errors[i].line, static_cast<int>(i) + 2);
    EXPECT_FALSE(read.errors[i].reason.empty());
  }
  EXPECT_NE(read.errors[3].reason.find("程序名"_gbk), std::string::npos);
}

// A byte-wise split would cut 亅 in the name, in the program and in the title part. The expected
// results keep each whole, with exactly three fields and a class of Wnd.
TEST(UserMessengerProfilesTest, SeparatorsAreFoundByCharacterNotByByte) {
  // 亅 is 0x81 0x7C in GBK: its second byte is the byte of |.
  const std::string settings = "[群发聊天程序]\r\n亅聊=亅.exe | Wnd | 亅\r\n"_gbk;
  const UserMessengerProfiles read = readUserMessengerProfiles(settings);
  ASSERT_TRUE(read.errors.empty());
  ASSERT_EQ(read.profiles.size(), 1u);
  EXPECT_EQ(read.profiles[0].kind, "亅聊"_gbk);
  ASSERT_EQ(read.profiles[0].processNames.size(), 1u);
  EXPECT_EQ(read.profiles[0].processNames[0], "亅.exe"_gbk);
  EXPECT_EQ(read.profiles[0].windowClass, "Wnd");
}

TEST(UserMessengerProfilesTest, NoSectionNoProfiles) {
  // Empty text, and text with only another section, give neither profiles nor errors.
  for (const std::string& text : {std::string(), std::string("[a]\r\nx=y\r\n")}) {
    const UserMessengerProfiles read = readUserMessengerProfiles(text);
    EXPECT_TRUE(read.profiles.empty());
    EXPECT_TRUE(read.errors.empty());
  }
}

}  // namespace
}  // namespace k3
