// Which window titles and classes are chats, and how much of a title is read.
#include <gtest/gtest.h>

#include <string>

#include "text/GbkLiteral.h"
#include "groupsend/ChatTitles.h"

namespace k3 {
namespace {

TEST(ChatTitlesTest, TheThirteenTitlesAndTheTwoFragmentsAreNeverChats) {
  EXPECT_EQ(excludedTitles().size(), 13u);
  for (const std::string& title : excludedTitles()) EXPECT_FALSE(isChatTitle(title)) << title;

  struct Case {
    std::string title;
    bool chat;
  };
  const Case cases[] = {
      {"快3交流群"_gbk, true},
      {"QQ", false},
      {"qq", true},   // exact bytes, case-sensitive
      {"QQ ", true},  // whole-title comparison
      {"验证消息"_gbk, false},
      {"新的验证消息"_gbk, true},
      {"电脑管家"_gbk, false},
      {"腾讯电脑管家-安全"_gbk, false},  // a fragment anywhere
      {"加速小火箭"_gbk, false},
      {"我的加速小火箭群"_gbk, false},
      {"小火箭"_gbk, true},
      {"", false},
      // The fragment's bytes across two characters are not the fragment.
      {"\x81" + "电脑管家"_gbk, true},
  };
  for (const Case& c : cases) EXPECT_EQ(isChatTitle(c.title), c.chat) << c.title;
}

TEST(ChatTitlesTest, OnlyTheTwoMessengerClassesHoldChats) {
  EXPECT_TRUE(isChatWindowClass("TXGuiFoundation"));
  EXPECT_TRUE(isChatWindowClass("ChatWnd"));
  for (const char* other : {"WeChatMainWndForPC", "txguifoundation", "TXGuiFoundation2", "ChatWnd ", "", "Notepad"}) {
    EXPECT_FALSE(isChatWindowClass(other)) << other;
  }
}

TEST(ChatTitlesTest, AWindowTextIsReadUpTo254BytesWithoutHalfACharacter) {
  const std::string ascii(300, 'a');
  EXPECT_EQ(windowTextAsRead(ascii), std::string(254, 'a'));
  EXPECT_EQ(windowTextAsRead(std::string(254, 'a')), std::string(254, 'a'));
  EXPECT_EQ(windowTextAsRead("短标题"_gbk), "短标题"_gbk);

  std::string chinese;
  for (int i = 0; i < 130; ++i) chinese += "群"_gbk;
  EXPECT_EQ(windowTextAsRead(chinese), chinese.substr(0, 254));
  // 253 ASCII bytes and then a two-byte character: the character does not fit.
  EXPECT_EQ(windowTextAsRead(std::string(253, 'a') + "群"_gbk), std::string(253, 'a'));
}

}  // namespace
}  // namespace k3
