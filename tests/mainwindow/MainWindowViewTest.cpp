// The writer of the main window's labels, list and timer, and the busy window.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/SplashScreen.h"
#include "tests/support/FakeUiToolkit.h"

namespace k3 {
namespace {

using Texts = std::vector<std::string>;

class MainWindowViewTest : public testing::Test {
 protected:
  // The main window design loads into the fake toolkit with empty handlers, so anything the view
  // writes can be read back by control name.
  MainWindowViewTest() { view.attach(ui.loadWindow(mainWindowDesign(), handlers)); }
  std::string text(const std::string& name) const { return ui.text(view.control(name)); }

  WindowHandlers handlers;
  test::FakeUiToolkit ui;
  // Fields are built in declaration order, so the toolkit exists before the view that holds a
  // reference to it.
  MainWindowView view{ui};
};

// Missing or non-digit parts of the draw show as "0": "x" gives 0, two numbers leave the third die
// at 0, and an empty text gives three zeros; the dice labels are 1, 3 and 5.
TEST_F(MainWindowViewTest, ShowsTheDiceOfADraw) {
  const struct {
    std::string numbers;
    Texts dice;
  } cases[] = {{"1,5,6", {"1", "5", "6"}}, {"6,x,3", {"6", "0", "3"}}, {"2,4", {"2", "4", "0"}}, {"", {"0", "0", "0"}}};
  for (const auto& c : cases) {
    view.showDraw("当前期号:041"_gbk, c.numbers);
    EXPECT_EQ(text("透明标签_当前期号"_gbk), "当前期号:041"_gbk);
    EXPECT_EQ((Texts{text("透明标签_开奖1"_gbk), text("透明标签_开奖3"_gbk), text("透明标签_开奖5"_gbk)}), c.dice)
        << c.numbers;
    // The labels beneath the two pictures are never written.
    EXPECT_EQ((Texts{text("透明标签_开奖2"_gbk), text("透明标签_开奖4"_gbk)}), (Texts{"0", "0"}));
  }
}

// Each row is inserted at the top, so the list reads in the reverse order of the calls.
TEST_F(MainWindowViewTest, TheNewestHistoryRowIsOnTop) {
  view.addHistoryRow("040", "1,1,4");
  view.addHistoryRow("041", "2,5,6");
  view.addHistoryRow("042", "3,4,5");
  EXPECT_EQ(ui.listRows(view.control("超级列表框_历史开奖"_gbk)),
            (std::vector<Texts>{{"042", "3,4,5"}, {"041", "2,5,6"}, {"040", "1,1,4"}}));
}

TEST_F(MainWindowViewTest, TitleTimerAndPlanLength) {
  view.setTitle("曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(text("透明标签_窗口标题"_gbk), "曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(ui.window(view.window()).caption, "曜衡江苏快3全能版"_gbk);

  const ControlRef timer = view.control("时钟_剩余开奖时间"_gbk);
  view.setTimersStopped(false);
  // A running timer has period 100; stopping sets it to 0, after which a tick is not delivered.
  EXPECT_EQ(ui.timerPeriod(timer), 100);
  view.setTimersStopped(true);
  EXPECT_EQ(ui.timerPeriod(timer), 0);
  EXPECT_FALSE(ui.tick(timer));

  const ControlRef combo = view.control("组合框_公式期数"_gbk);
  for (int item = 0; item < 3; ++item) {
    ui.selectComboItem(combo, item);
    EXPECT_EQ(view.formulaPeriods(), item + 1);
  }
  // With no item selected (index -1), formulaPeriods falls back to 3.
  ui.selectComboItem(combo, -1);
  EXPECT_EQ(view.formulaPeriods(), 3) << "no item shown: the default, never a plan length of 0";
}

// The end callback throws this so the test sees where the program would end.
struct ProgramEnded {};

TEST(SplashScreen, ShowsOnceAndClosesOnce) {
  test::FakeUiToolkit ui;
  int ends = 0;
  SplashScreen splash(ui, [&] {
    ++ends;
    throw ProgramEnded{};
  });
  EXPECT_TRUE(splash.show("正在连接服务器……"_gbk));
  // A second show while the window is up returns false and leaves the first caption in place.
  EXPECT_FALSE(splash.show("正在获取数据……"_gbk));
  const WindowId window = ui.windowNamed("SplashWindow"_gbk);
  ASSERT_NE(window, 0);
  EXPECT_EQ(ui.text(ui.control(window, "标签1"_gbk)), "正在连接服务器……"_gbk);
  EXPECT_TRUE(ui.windowVisible(window));
  EXPECT_GE(ui.pumps, 1) << "painted before the caller blocks";
  EXPECT_TRUE(splash.close());
  // close likewise reports true only once.
  EXPECT_FALSE(splash.close());
  EXPECT_FALSE(ui.windowExists(window));
  EXPECT_EQ(ends, 0) << "closing from the program does not end it";

  // Each showing starts from the design, then takes its caption.
  EXPECT_TRUE(splash.show("正在获取数据……"_gbk));
  EXPECT_EQ(ui.text(ui.control(ui.windowNamed("SplashWindow"_gbk), "标签1"_gbk)), "正在获取数据……"_gbk);

  // Closed by the user: the program ends.
  EXPECT_THROW(ui.requestClose(ui.windowNamed("SplashWindow"_gbk)), ProgramEnded);
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace k3
