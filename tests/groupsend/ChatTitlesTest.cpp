// Which window titles and classes are chats.
#include <gtest/gtest.h>

#include <string>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"
#include "groupsend/ChatTitles.h"

namespace k3 {
namespace {

TEST(ChatTitlesTest, TheThirteenTitlesAndTheTwoFragmentsAreNeverChats) {
  EXPECT_EQ(excludedTitles().size(), 13u);
  for (const std::string& title : excludedTitles()) EXPECT_FALSE(isChatTitle(gbkToUtf16(title))) << title;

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
  };
  for (const Case& c : cases) EXPECT_EQ(isChatTitle(gbkToUtf16(c.title)), c.chat) << c.title;
  // Characters GBK lacks are characters like any other.
  EXPECT_TRUE(isChatTitle(u"QQ\U0001F600"));
  EXPECT_FALSE(isChatTitle(u"\U0001F600电脑管家"));
}

TEST(ChatTitlesTest, OnlyTheTwoMessengerClassesHoldChats) {
  EXPECT_TRUE(isChatWindowClass("TXGuiFoundation"));
  EXPECT_TRUE(isChatWindowClass("ChatWnd"));
  for (const char* other : {"WeChatMainWndForPC", "txguifoundation", "TXGuiFoundation2", "ChatWnd ", "", "Notepad"}) {
    EXPECT_FALSE(isChatWindowClass(other)) << other;
  }
}

}  // namespace
}  // namespace k3
