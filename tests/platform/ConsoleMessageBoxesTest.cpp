/*
 * Tests the console message sink, which prints GBK text as UTF-8 to a given stream: "\r\n" becomes
 * "\n", each message ends in a newline, and only the error icon adds an "error: " prefix.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "text/GbkLiteral.h"
#include "platform/posix/ConsoleMessageBoxes.h"

namespace k3 {
namespace {

TEST(ConsoleMessageBoxesTest, PrintsTheTextAsUtf8Lines) {
  struct Case {
    std::string gbkText;
    MessageIcon icon;
    std::string printed;
  };
  const Case cases[] = {
      {"获取网络开奖数据失败！"_gbk, MessageIcon::None, "获取网络开奖数据失败！\n"},
      {"曜衡江苏快3全能版已经更新至1.47\r\n点击确定立即更新"_gbk, MessageIcon::Information,
       "曜衡江苏快3全能版已经更新至1.47\n点击确定立即更新\n"},
      {"类_按钮矩阵:复制矩阵:未初始化标题矩阵"_gbk, MessageIcon::Error,
       "error: 类_按钮矩阵:复制矩阵:未初始化标题矩阵\n"},
  };
  // A new stream and sink for each case keep the output of one message apart from the next.
  for (const Case& c : cases) {
    std::ostringstream out;
    ConsoleMessageBoxes boxes(out);
    boxes.show(c.gbkText, MessageButtons::Ok, c.icon);
    EXPECT_EQ(out.str(), c.printed);
  }
}

TEST(ConsoleMessageBoxesTest, AnswersWithTheFirstButton) {
  const std::pair<MessageButtons, MessageAnswer> cases[] = {
      {MessageButtons::Ok, MessageAnswer::Ok},
      {MessageButtons::OkCancel, MessageAnswer::Ok},
      {MessageButtons::YesNoCancel, MessageAnswer::Yes},
      {MessageButtons::RetryCancel, MessageAnswer::Retry},
  };
  // The console asks nothing: every button set is answered with its first button.
  for (const auto& [buttons, answer] : cases) {
    std::ostringstream out;
    EXPECT_EQ(ConsoleMessageBoxes(out).show("?", buttons, MessageIcon::None), answer);
  }
}

}  // namespace
}  // namespace k3
