// What the user does in the running main window: planners, formulas, the plan box, copying,
// the plan length, scrolling, links, and closing.
#include <gtest/gtest.h>

#include <optional>

#include "tests/mainwindow/MainWindowRig.h"
#include "text/Gbk.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

using test::MainWindowRig;
using Texts = std::vector<std::string>;

class MainWindowHandlersTest : public testing::Test {
 protected:
  // Each test starts from a freshly started rig; the assertion stops the test if the window's
  // first activation ended the program.
  void SetUp() override { ASSERT_TRUE(rig.start()); }

  // Collects the checked state of each planner button copy in the order the rig returns them, so a
  // test can compare the whole row at once; the tests expect eight entries.
  std::vector<bool> plannerChecks() const {
    std::vector<bool> checks;
    for (const ControlRef& button : rig.plannerButtons()) checks.push_back(rig.ui.checked(button));
    return checks;
  }
  std::string planBox() const { return rig.text("编辑框_计划"_gbk); }
  // The tests take the number of times the box's caret was moved to its end as the number of times
  // its text was rewritten, so an unchanged count shows no re-render happened.
  int planBoxRenders() { return rig.ui.at(rig.control("编辑框_计划"_gbk)).caretMovesToEnd; }

  MainWindowRig rig;
};

// A formula is chosen first so the plan box has content, and its text under the starting planner
// is kept as the reference for switching back.
TEST_F(MainWindowHandlersTest, ExactlyOnePlannerIsAlwaysChecked) {
  const auto planners = rig.plannerButtons();
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  const std::string redHorse = planBox();

  ASSERT_TRUE(rig.ui.click(planners[2]));
  // Clicking the third copy leaves exactly that one of the eight checked, and both the plan
  // manager's planner name and the box text follow it.
  EXPECT_EQ(plannerChecks(), (std::vector<bool>{false, false, true, false, false, false, false, false}));
  EXPECT_EQ(rig.objects.first.plans->plannerNameText(), "蓝爵计划"_gbk);
  EXPECT_NE(planBox().find("蓝爵计划和值大小"_gbk), std::string::npos);

  // The selected planner again: it stays checked and nothing is recomputed.
  const int renders = planBoxRenders();
  const std::string blue = planBox();
  ASSERT_TRUE(rig.ui.click(planners[2]));
  EXPECT_EQ(plannerChecks(), (std::vector<bool>{false, false, true, false, false, false, false, false}));
  // Equal text alone could come from a re-render that gives the same result; the unchanged render
  // count shows the handler did nothing.
  EXPECT_EQ(planBoxRenders(), renders);
  EXPECT_EQ(planBox(), blue);

  // Back to the first: the same plans as at start, rebuilt over the whole history.
  ASSERT_TRUE(rig.ui.click(planners[0]));
  EXPECT_EQ(plannerChecks(), (std::vector<bool>{true, false, false, false, false, false, false, false}));
  // The text must equal the starting text exactly, so switching back rebuilds from the history
  // rather than carrying anything over from the other planner.
  EXPECT_EQ(planBox(), redHorse);
  // No toolkit call was rejected by the fake during any of the clicks.
  EXPECT_EQ(rig.ui.invalidUses, 0);
}

// The chosen list keeps click order, not the order of the buttons in the grid.
TEST_F(MainWindowHandlersTest, FormulasAreShownInTheOrderChosen) {
  for (const std::string& name : {"二不同号"_gbk, "和值大小"_gbk, "个位定3码"_gbk}) {
    ASSERT_TRUE(rig.ui.click(rig.formulaButton(name)));
  }
  // A second click unchecks the formula and removes it from the middle of the list; the other two
  // keep their relative order.
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  EXPECT_FALSE(rig.ui.checked(rig.formulaButton("和值大小"_gbk)));
  EXPECT_EQ(rig.objects.first.broadcast->chosen(), (Texts{"二不同号"_gbk, "个位定3码"_gbk}));
  // Each chosen formula's rendered plan is followed by two CRLFs, joined in chosen order: for
  // formulas A then B the box holds A\r\n\r\nB\r\n\r\n.
  const std::string expected = rig.objects.first.plans->renderPlanText("二不同号"_gbk) + "\r\n\r\n" +
                               rig.objects.first.plans->renderPlanText("个位定3码"_gbk) + "\r\n\r\n";
  EXPECT_EQ(planBox(), expected);
  EXPECT_NE(planBox().find("红马计划二不同号"_gbk), std::string::npos);
  // Hidden copies of the empty cells cannot be clicked.
  EXPECT_FALSE(rig.ui.click(rig.formulaButtons().back()));
}

TEST_F(MainWindowHandlersTest, ThePlanBoxOnlyLetsTextBeCopied) {
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  const std::string before = planBox();
  const ControlRef box = rig.control("编辑框_计划"_gbk);
  // Each case pairs a typed character code with what reached the box; nullopt means the handler
  // swallowed it.
  const struct {
    std::uint32_t typed;
    std::optional<std::uint32_t> reached;
  } cases[] = {
      {'a', std::nullopt},
      {'7', std::nullopt},
      {8, std::nullopt},   // Backspace
      {22, std::nullopt},  // Ctrl+V
      {13, std::nullopt},
      {3, 3u},   // Ctrl+C
      {24, 3u},  // Ctrl+X copies only
  };
  // The code is streamed so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(rig.ui.typeChar(box, c.typed), c.reached) << c.typed;
  // After letters, digits, Backspace, paste, Enter and both copy keys the text is unchanged;
  // Ctrl+X reaches the box as 3, so it copies without cutting.
  EXPECT_EQ(planBox(), before);
}

TEST_F(MainWindowHandlersTest, CopyPutsThePlansOnTheClipboard) {
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  // The window origin is set so the balloon's screen position can be checked: x = 100 + 662 + 28 =
  // 790, y = 60 + 652 = 712.
  rig.ui.window(rig.mainWindow()).rect = Rect{100, 60, 1000, 696};
  ASSERT_TRUE(rig.ui.click(rig.control("超级按钮_复制"_gbk)));
  EXPECT_EQ(rig.clipboard.content, planBox());
  ASSERT_EQ(rig.ui.balloons.size(), 1u);
  EXPECT_EQ(rig.ui.balloons[0].text, "已复制到剪辑版"_gbk);
  EXPECT_EQ(rig.ui.balloons[0].tip, rig.control("气球提示框1"_gbk));
  // Window left + button left + half its width; window top + button top.
  EXPECT_EQ(rig.ui.balloons[0].x, 100 + 662 + 28);
  EXPECT_EQ(rig.ui.balloons[0].y, 60 + 652);

  // A clipboard held by another program is not reported as copied.
  rig.clipboard.busy = true;
  // Pre-filled content lets the test prove the busy clipboard was left untouched.
  rig.clipboard.content = "the user's own";
  ASSERT_TRUE(rig.ui.click(rig.control("超级按钮_复制"_gbk)));
  EXPECT_EQ(rig.clipboard.content, "the user's own");
  ASSERT_EQ(rig.ui.balloons.size(), 2u);
  // A second balloon still appears, but never with the success text.
  EXPECT_NE(rig.ui.balloons[1].text, "已复制到剪辑版"_gbk);
}

TEST_F(MainWindowHandlersTest, TheSwitchAppliesThePlanLengthOfTheCombo) {
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  const ControlRef combo = rig.control("组合框_公式期数"_gbk);
  // Item 0 stands for a plan length of 1; the view test shows each item maps to index + 1.
  rig.ui.selectComboItem(combo, 0);
  // Choosing alone changes nothing.
  EXPECT_EQ(rig.objects.first.plans->slots().front().planLength, 3);
  // The settings file still holds the starting length of 3.
  EXPECT_EQ(rig.settingsFile(), "[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk);

  ASSERT_TRUE(rig.ui.click(rig.control("超级按钮_切换"_gbk)));
  for (const PlanSlot& slot : rig.objects.first.plans->slots()) EXPECT_EQ(slot.planLength, 1) << slot.name;
  EXPECT_EQ(rig.settingsFile(), "[曜衡江苏快3全能版]\r\n公式期数=1\r\n"_gbk);
  // Windows of one issue: "042期 ", not "042-042期 ".
  EXPECT_NE(planBox().find("042期 红马计划和值大小【"_gbk), std::string::npos);
  // Each non-empty line starts with a three-digit issue, so bytes 3 to 5 are the two-byte GBK
  // character and the space; the line is converted to UTF-8 only for a readable failure message.
  for (const std::string& line : gbkSplit(planBox(), "\r\n")) {
    if (!line.empty()) {
      EXPECT_EQ(line.substr(3, 3), "期 "_gbk) << gbkToUtf8(line);
    }
  }
}

TEST_F(MainWindowHandlersTest, TheWheelScrollsATallFormulaArea) {
  // The built-in formulas fit: the wheel moves nothing.
  const ControlRef area = rig.control("画板1"_gbk);
  ASSERT_TRUE(rig.ui.wheel(area, -3));
  EXPECT_EQ(rig.ui.bounds(area).top, 0);

  // A second rig gets four more rows of five formulas appended before start, which builds the grid
  // from this list.
  MainWindowRig tall;
  tall.objects.first.appInfo->formulaList +=
      "\r\n一 二 三 四 五\r\n六 七 八 九 十\r\n甲 乙 丙 丁 戊\r\n己 庚 辛 壬 癸"_gbk;
  ASSERT_TRUE(tall.start());
  const ControlRef tallArea = tall.control("画板1"_gbk);
  const ControlRef bar = tall.control("多功能条_计划"_gbk);
  // Eight rows: 4 + 8 * 32 - 1 + 8 high, in a viewport of 198.
  EXPECT_EQ(tall.ui.bounds(tallArea).height, 267);
  EXPECT_TRUE(tall.ui.visible(bar));
  EXPECT_EQ(tall.ui.at(bar).scrollMaximum, 69);

  // The wheel over a button inside the area still scrolls it; two notches move 30, which is 15
  // pixels per notch.
  ASSERT_TRUE(tall.ui.wheel(tall.formulaButton("和值大小"_gbk), -2));  // towards the user: down
  EXPECT_EQ(tall.ui.scrollPosition(bar), 30);
  EXPECT_EQ(tall.ui.bounds(tallArea).top, -30);
  // Nine notches would move 135 pixels further, but the position stops at the maximum of 69.
  ASSERT_TRUE(tall.ui.wheel(tallArea, -9));
  EXPECT_EQ(tall.ui.bounds(tallArea).top, -69);
  // One notch up from -69 gives -69 + 15 = -54.
  ASSERT_TRUE(tall.ui.wheel(tallArea, 1));
  EXPECT_EQ(tall.ui.bounds(tallArea).top, -54);
  // Dragging sets the position directly, so the top becomes -10 with no notch scaling.
  ASSERT_TRUE(tall.ui.dragScrollBar(bar, 10));
  EXPECT_EQ(tall.ui.bounds(tallArea).top, -10);
  // Over other controls the wheel does nothing.
  ASSERT_TRUE(tall.ui.wheel(tall.control("编辑框_计划"_gbk), -5));
  EXPECT_EQ(tall.ui.scrollPosition(bar), 10);
}

TEST_F(MainWindowHandlersTest, LinksOpenInTheBrowserOnceLoaded) {
  const ControlRef view = rig.control("超文本浏览框1"_gbk);
  const std::string page = rig.ui.at(view).url;
  // followLink returns false, so the view does not navigate; the shell records the address it was
  // asked to open.
  EXPECT_FALSE(rig.ui.followLink(view, "http://127.0.0.1:19200/trend.html?day=2"));
  EXPECT_EQ(rig.shell.opened, Texts{"http://127.0.0.1:19200/trend.html?day=2"});
  EXPECT_EQ(rig.ui.at(view).url, page);
  // Nothing but web addresses reaches the shell, and the view stays on its page.
  EXPECT_FALSE(rig.ui.followLink(view, "file:///C:/Windows/system32/calc.exe"));
  EXPECT_EQ(rig.shell.opened.size(), 1u);
  EXPECT_EQ(rig.ui.at(view).url, page);
}

TEST_F(MainWindowHandlersTest, GroupSendOpensTheGroupSendWindow) {
  ASSERT_TRUE(rig.ui.click(rig.control("超级按钮_群发"_gbk)));
  EXPECT_EQ(rig.groupSend.opens, 1);
}

TEST_F(MainWindowHandlersTest, MinimiseAndTheWaysToEnd) {
  const ControlRef timer = rig.control("时钟_剩余开奖时间"_gbk);
  ASSERT_TRUE(rig.ui.click(rig.control("图形按钮2"_gbk)));
  EXPECT_TRUE(rig.ui.window(rig.mainWindow()).minimized);
  EXPECT_EQ(rig.exits, 0);

  // survives returns false because the close click threw ProgramEnded through the rig's end
  // callback.
  EXPECT_FALSE(rig.survives([&] { rig.ui.click(rig.control("图形按钮1"_gbk)); }));
  EXPECT_EQ(rig.exits, 1);
  EXPECT_FALSE(rig.ui.windowExists(rig.mainWindow()));
  // A timer period of 0 shows the countdown timer was stopped as the window went.
  EXPECT_EQ(rig.ui.at(timer).timerPeriod, 0);

  // A second rig is needed because the first one's window no longer exists.
  MainWindowRig closing;
  ASSERT_TRUE(closing.start());
  EXPECT_FALSE(closing.survives([&] { closing.ui.requestClose(closing.mainWindow()); }));
  EXPECT_EQ(closing.exits, 1);
}

}  // namespace
}  // namespace k3
