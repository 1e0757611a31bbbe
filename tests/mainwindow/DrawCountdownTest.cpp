// The countdown of the running main window: the time left, the wait for the draw, and a new
// draw put everywhere it belongs.
#include <gtest/gtest.h>

#include "tests/mainwindow/MainWindowRig.h"

namespace k3 {
namespace {

using test::FakeDataService;
using test::MainWindowRig;
using Texts = std::vector<std::string>;

class DrawCountdownTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.start());
    timer = rig.control("时钟_剩余开奖时间"_gbk);
    ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  }

  // One pass of work: the timer ticks every 100 ms, the work runs on every third tick.
  void pass() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.ui.tick(timer));
  }
  std::string countdown() const { return rig.text("透明标签_开奖时间"_gbk); }
  void publishDraw042() {
    rig.service.newestIssueReply = FakeDataService::ok("20261211042");
    rig.service.setNewestDraw(
        "20261211| |042| |2026-12-11 15:30:00| |3,4,5| |12| |20261211| |043| |2026-12-11 15:40:00");
  }

  MainWindowRig rig;
  ControlRef timer;
};

TEST_F(DrawCountdownTest, WorksOnEveryThirdTick) {
  rig.clock.unix = rig.schedule.nextDrawTime() - 65;
  ASSERT_TRUE(rig.ui.tick(timer));
  ASSERT_TRUE(rig.ui.tick(timer));
  EXPECT_EQ(countdown(), "00：00：00"_gbk) << "the design text until the first pass";
  ASSERT_TRUE(rig.ui.tick(timer));
  EXPECT_EQ(countdown(), "01：05"_gbk);
}

TEST_F(DrawCountdownTest, CountsDownThenWaitsForTheDraw) {
  const std::int64_t next = rig.schedule.nextDrawTime();
  ASSERT_EQ(next, rig.clock.unix + 20 * 60) << "the fake service's next draw is at 15:30";
  const struct {
    std::int64_t before;
    std::string label;
  } steps[] = {{65, "01：05"_gbk}, {0, "00：00"_gbk}, {-1, "正在开奖……"_gbk}};
  for (const auto& step : steps) {
    rig.clock.unix = next - step.before;
    pass();
    EXPECT_EQ(countdown(), step.label) << step.before;
  }
  // While the service has no new issue, nothing changes.
  const int calls = static_cast<int>(rig.service.calls.size());
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(6);
    pass();
  }
  EXPECT_EQ(countdown(), "正在开奖……"_gbk);
  EXPECT_EQ(rig.drawHistory.size(), 50u);
  EXPECT_EQ(rig.service.calls.size(), static_cast<std::size_t>(calls)) << "the issue did not change";
  EXPECT_EQ(rig.groupSend.sends, 0);
}

TEST_F(DrawCountdownTest, ANewDrawGoesEverywhere) {
  rig.clock.unix = rig.schedule.nextDrawTime() + 1;
  pass();
  publishDraw042();
  rig.clock.advance(6);
  pass();

  EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:042"_gbk);
  EXPECT_EQ((Texts{rig.text("透明标签_开奖1"_gbk), rig.text("透明标签_开奖3"_gbk), rig.text("透明标签_开奖5"_gbk)}),
            (Texts{"3", "4", "5"}));
  EXPECT_EQ(rig.currentDraw.latest.issue, "042");
  EXPECT_EQ(rig.currentDraw.next.issue, "043");
  ASSERT_EQ(rig.drawHistory.size(), 51u);
  EXPECT_EQ(rig.drawHistory.front().numbers, "3,4,5");
  const auto rows = rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk));
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(rows.front(), (Texts{"042", "3,4,5"}));
  EXPECT_EQ(rows[1][0], "041");
  // The plans were tested against it and the plan box shows them.
  const PlanSlot& slot = rig.plans.slots().front();
  EXPECT_TRUE(std::any_of(slot.entries.begin(), slot.entries.end(),
                          [](const PlanEntry& entry) { return entry.lastDrawIssue == "042"; }));
  EXPECT_EQ(rig.text("编辑框_计划"_gbk), rig.plans.renderPlanText("和值大小"_gbk) + "\r\n\r\n");
  EXPECT_EQ(rig.groupSend.sends, 1);

  // The next pass counts down to the draw after it.
  pass();
  EXPECT_EQ(countdown(), "09：53"_gbk);
  EXPECT_EQ(rig.ui.invalidUses, 0);
}

TEST_F(DrawCountdownTest, TheSameDrawAgainChangesNothing) {
  rig.clock.unix = rig.schedule.nextDrawTime() + 1;
  publishDraw042();
  pass();
  ASSERT_EQ(rig.drawHistory.size(), 51u);
  const std::string box = rig.text("编辑框_计划"_gbk);

  // The service moves on to a new issue but still hands out the draw already shown.
  rig.clock.unix = rig.schedule.nextDrawTime() + 1;
  rig.service.newestIssueReply = FakeDataService::ok("20261211043");
  for (int i = 0; i < 3; ++i) {
    rig.clock.advance(6);
    pass();
  }
  EXPECT_GE(rig.service.callCount("newestdraw"), 3);
  EXPECT_EQ(countdown(), "正在开奖……"_gbk);
  EXPECT_EQ(rig.drawHistory.size(), 51u);
  EXPECT_EQ(rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk)).size(), 51u);
  EXPECT_EQ(rig.text("编辑框_计划"_gbk), box);
  EXPECT_EQ(rig.groupSend.sends, 1);
}

}  // namespace
}  // namespace k3
