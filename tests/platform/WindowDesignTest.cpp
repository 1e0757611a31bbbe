// The design files the windows are built from: every built-in design parses and holds the
// controls the windows' code looks up, and broken design text is refused with its line.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/WindowDesign.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// The built-in designs are fixed data, so their sizes, counts, places and texts are checked as
// exact values; changing a design changes these numbers.
TEST(WindowDesign, BuiltInDesignsHoldTheirControls) {
  const WindowDesign& main = mainWindowDesign();
  EXPECT_EQ(main.width, 1000);
  EXPECT_EQ(main.height, 696);
  EXPECT_TRUE(main.ownFrame);
  ASSERT_EQ(main.controls.size(), 35u);

  // indexOf counts from 1, so one is taken off before indexing controls; a name it does not find
  // gives 0, as checked further down.
  const ControlDesign& formula = main.controls[main.indexOf("超级按钮_公式"_gbk) - 1];
  EXPECT_EQ(formula.kind, ControlKind::ToggleButton);
  EXPECT_EQ(formula.parent, "画板1"_gbk);
  // The four placement fields are put into arrays so one comparison checks the whole rectangle and
  // prints all four numbers on a mismatch.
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
  // An absent name gives 0, which would index one before the start if used as above, so lookups
  // rely on names that are surely there.
  EXPECT_EQ(groupSend.indexOf("不存在"_gbk), 0);

  // The updater's window: today's places, the speed limit's box as the tenth control.
  const WindowDesign& updater = updaterWindowDesign();
  EXPECT_EQ((std::array{updater.width, updater.height}), (std::array{440, 222}));
  EXPECT_FALSE(updater.ownFrame);
  ASSERT_EQ(updater.controls.size(), 12u);
  // Read by position rather than by name, so the order of the updater's controls is held as well
  // as their content.
  const ControlDesign& limit = updater.controls[9];
  EXPECT_EQ(limit.name, "编辑框_速度限制"_gbk);
  EXPECT_EQ(limit.kind, ControlKind::NumberBox);
  EXPECT_EQ((std::array{limit.left, limit.top, limit.width, limit.height}), (std::array{90, 177, 70, 24}));
  EXPECT_EQ(limit.text, "0");
  EXPECT_EQ(limit.limit, 7);
  EXPECT_EQ(updater.controls[3].kind, ControlKind::ProgressBar);
  EXPECT_EQ(updater.controls[11].kind, ControlKind::Button);
}

// In a control record, after the word control come the name, kind, parent, left, top, width,
// height, text, items and flags, with flags split by semicolons in any order.
TEST(WindowDesign, NumberBoxesAndProgressBarsWithTheirFlags) {
  const struct {
    const char* control;
    ControlKind kind;
    std::string text;
    int limit;
    bool visible;
  } cases[] = {
      {"control|a|progressBar||1|2|3|4", ControlKind::ProgressBar, "", 0, true},
      {"control|a|progressBar||1|2|3|4|||hidden", ControlKind::ProgressBar, "", 0, false},
      {"control|a|numberBox||1|2|3|4", ControlKind::NumberBox, "", 0, true},
      {"control|a|numberBox||1|2|3|4|0||limit=7", ControlKind::NumberBox, "0", 7, true},
      {"control|a|numberBox||1|2|3|4|1234567||limit=7;hidden", ControlKind::NumberBox, "1234567", 7, false},
      {"control|a|numberBox||1|2|3|4|||hidden;limit=1", ControlKind::NumberBox, "", 1, false},
  };
  // Each control line follows a bare window record, so the control line is the only thing that can
  // fail and its control is always the first and only one.
  for (const auto& c : cases) {
    std::string error;
    const auto design = parseWindowDesign(std::string("window|W|C\n") + c.control, &error);
    // The case's own line and the parser's error are streamed so a failing case names itself.
    ASSERT_TRUE(design) << c.control << ": " << error;
    ASSERT_EQ(design->controls.size(), 1u);
    const ControlDesign& control = design->controls[0];
    EXPECT_EQ(control.kind, c.kind) << c.control;
    EXPECT_EQ(control.text, c.text) << c.control;
    EXPECT_EQ(control.limit, c.limit) << c.control;
    EXPECT_EQ(control.visible, c.visible) << c.control;
  }
}

// CRLF endings, a line starting with '#' and an empty line are all skipped; backslash escapes a
// bar, a semicolon, a backslash, r and n.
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
  // The window record's last field, system, turns ownFrame off.
  EXPECT_FALSE(design->ownFrame);
  ASSERT_EQ(design->controls.size(), 2u);
  // The canvas gave only a name and kind, so its width falls back to 0 and it stays visible.
  EXPECT_EQ(design->controls[0].width, 0);
  EXPECT_TRUE(design->controls[0].visible);
  // In the design text this field reads a\\b\r\n, which decodes to a, one backslash, b, a carriage
  // return and a line feed.
  EXPECT_EQ(design->controls[1].text, "a\\b\r\n");
  // The escaped semicolon stays inside the first item, while the plain one splits the list into
  // two.
  EXPECT_EQ(design->controls[1].items, (std::vector<std::string>{"x;y", "z"}));
  EXPECT_FALSE(design->controls[1].visible);
}

// Each error names the 1-based line where parsing stopped, and fields count the record's type word
// as field 1, so "window|W|C|x" fails at field 4.
TEST(WindowDesign, MalformedTextIsRefusedWithItsLine) {
  // A limit must parse fully as a whole number from 1: empty, zero, negative, trailing letters and
  // an eleven-digit value all get one message, while "limit" with no equals sign is an unknown
  // flag.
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
      {"window|W|C\ncontrol|a|label||||||||hidden;shown", "line 2: unknown flag 'shown'"},
      {"window|W|C\ncontrol|a|label||||||||hidden;hidden", "line 2: the flag hidden twice"},
      {"window|W|C\ncontrol|a|editBox||||||||limit=7", "line 2: only a number box has a limit"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=0", "line 2: the limit must be a whole number from 1"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=", "line 2: the limit must be a whole number from 1"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=-3", "line 2: the limit must be a whole number from 1"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=9x", "line 2: the limit must be a whole number from 1"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=99999999999", "line 2: the limit must be a whole number from 1"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit=7;limit=8", "line 2: the flag limit twice"},
      {"window|W|C\ncontrol|a|numberBox||||||||limit", "line 2: unknown flag 'limit'"},
      {"window|W|C\ncontrol|a|numberBox||||||1.5", "line 2: a number box's text must be digits"},
      {"window|W|C\ncontrol|a|numberBox||||||123||limit=2", "line 2: the text is over the limit"},
      {"window|W|C\nwidget|a", "line 2: unknown record 'widget'"},
  };
  // Every case must both fail and report exactly its text, so a change to any message's wording
  // fails here.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseWindowDesign(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace k3
