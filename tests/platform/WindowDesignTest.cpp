// The design files the windows are built from: every built-in design parses and holds the
// controls the windows' code looks up, and broken design text is refused with its line.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "text/GbkLiteral.h"
#include "platform/WindowDesign.h"

namespace k3 {
namespace {

TEST(WindowDesign, BuiltInDesignsHoldTheirControls) {
  const WindowDesign& main = mainWindowDesign();
  EXPECT_EQ(main.width, 1000);
  EXPECT_EQ(main.height, 696);
  EXPECT_TRUE(main.ownFrame);
  ASSERT_EQ(main.controls.size(), 35u);

  const ControlDesign& formula = main.controls[main.indexOf("超级按钮_公式"_gbk) - 1];
  EXPECT_EQ(formula.kind, ControlKind::ToggleButton);
  EXPECT_EQ(formula.parent, "画板1"_gbk);
  EXPECT_EQ((std::array{formula.left, formula.top, formula.width, formula.height}), (std::array{8, 8, 140, 31}));
  EXPECT_FALSE(formula.visible);

  const ControlDesign& combo = main.controls[main.indexOf("组合框_公式期数"_gbk) - 1];
  EXPECT_EQ(combo.items, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(main.controls[main.indexOf("标签1"_gbk) - 1].text, "     开奖期号        开奖号"_gbk);

  const WindowDesign& splash = splashWindowDesign();
  EXPECT_EQ(splash.controls[splash.indexOf("标签1"_gbk) - 1].text, "正在获取网络数据,请稍后……"_gbk);

  const WindowDesign& groupSend = groupSendWindowDesign();
  EXPECT_EQ(groupSend.caption, "群发分享"_gbk);
  EXPECT_EQ(groupSend.controls[groupSend.indexOf("标签1"_gbk) - 1].text,
            "打开需要群发的QQ群或微信窗口\r\n主要群发的时候窗口不要合并\r\n不要最小化"_gbk);
  EXPECT_EQ(groupSend.indexOf("不存在"_gbk), 0);
}

TEST(WindowDesign, EscapesAndDefaults) {
  std::string error;
  const auto design = parseWindowDesign(
      "# comment\r\n"
      "window|W|Caption \\| x|1|2|3|4|system\r\n"
      "\r\n"
      "control|c1|canvas\r\n"
      "control|c2|comboBox|c1|5|6|7|8|a\\\\b\\r\\n|x\\;y;z|hidden\r\n",
      &error);
  ASSERT_TRUE(design) << error;
  EXPECT_EQ(design->caption, "Caption | x");
  EXPECT_FALSE(design->ownFrame);
  ASSERT_EQ(design->controls.size(), 2u);
  EXPECT_EQ(design->controls[0].width, 0);
  EXPECT_TRUE(design->controls[0].visible);
  EXPECT_EQ(design->controls[1].text, "a\\b\r\n");
  EXPECT_EQ(design->controls[1].items, (std::vector<std::string>{"x;y", "z"}));
  EXPECT_FALSE(design->controls[1].visible);
}

TEST(WindowDesign, MalformedTextIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: no window record"},
      {"control|a|label", "line 1: a control before the window record"},
      {"window|W|C|1|2|3|4\nwindow|V|C", "line 2: a second window record"},
      {"window|W|C|x", "line 1: field 4 is not a number"},
      {"window|W|C|1|2|3|4|round", "line 1: frame must be own or system"},
      {"window|W|C\ncontrol|a|slider", "line 2: unknown control kind 'slider'"},
      {"window|W|C\ncontrol|a|label\ncontrol|a|label", "line 3: a second control named a"},
      {"window|W|C\ncontrol|a|label|nope", "line 2: the parent nope is not a canvas named earlier"},
      {"window|W|C\ncontrol|a|label||1|2|3|4|bad\\q", "line 2: bad escape in field 9"},
      {"window|W|C\ncontrol|a|label||||||||shown", "line 2: unknown flag 'shown'"},
      {"window|W|C\nwidget|a", "line 2: unknown record 'widget'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseWindowDesign(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace k3
