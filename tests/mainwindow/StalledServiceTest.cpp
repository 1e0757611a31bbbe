// The main window while the data service does not answer: every call waits on the network
// worker (here the fake one, held), the window goes on meanwhile, and the answers arrive as
// messages in the order the calls were asked.
#include <gtest/gtest.h>

#include "data/DrawFormats.h"
#include "data/DrawHistory.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServiceCalls.h"
#include "tests/mainwindow/MainWindowRig.h"

namespace k3 {
namespace {

using test::FakeDataService;
using test::MainWindowRig;
using test::recentDrawsText;

class StalledServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.start());
    timer = rig.control("时钟_剩余开奖时间"_gbk);
    ASSERT_TRUE(rig.ui.click(rig.formulaButton("和值大小"_gbk)));
  }
  void pass() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.ui.tick(timer));
  }
  // The service's draws now end at `newest`, `count` of them listed.
  void publish(int newest, int count) {
    rig.service.setRecentDraws(recentDrawsText(count, newest));
    DrawTable table;
    ASSERT_TRUE(buildDrawTable(recentDrawsText(count, newest), table));
    const DrawRecord draw = createDrawHistory(table, 1).front();
    rig.service.newestIssueReply = FakeDataService::ok(draw.issuePrefix + draw.issue);
    rig.service.setNewestDraw(draw.issuePrefix + "| |" + draw.issue + "| |" + draw.drawTime + "| |" + draw.numbers +
                              "| |" + std::to_string(draw.drawValue) + "| |" + draw.issuePrefix + "| |999| |" +
                              "2026-12-31 23:59:00");
  }
  std::string issueLabel() const { return rig.text("透明标签_当前期号"_gbk); }
  std::string planBox() const { return rig.text("编辑框_计划"_gbk); }
  std::size_t historySize() const { return rig.objects.first.drawHistory->size(); }

  MainWindowRig rig;
  ControlRef timer;
};

TEST_F(StalledServiceTest, AHangingPollIsNotDoubledAndTheWindowGoesOnMeanwhile) {
  rig.network.hold();
  publish(42, 51);
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  pass();
  ASSERT_EQ(rig.network.waiting(), 1) << "the poll is out";
  EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "正在开奖……"_gbk);
  // A minute of passes, each past the 6 s between polls: still the one poll.
  for (int i = 0; i < 10; ++i) {
    rig.clock.advance(6);
    pass();
  }
  EXPECT_EQ(rig.network.waiting(), 1) << "an outstanding poll is not doubled";
  EXPECT_TRUE(rig.objects.first.schedule->pollOutstanding());

  // The planner and formula buttons work on the history at hand.
  const std::string plans = planBox();
  ASSERT_TRUE(rig.ui.click(rig.plannerButtons().at(1)));
  EXPECT_NE(planBox(), plans) << "another planner, other plans";
  const std::string secondPlans = planBox();
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("个位定3码"_gbk)));
  EXPECT_NE(planBox(), secondPlans) << "one more formula";
  ASSERT_TRUE(rig.ui.click(rig.plannerButtons().at(0)));
  ASSERT_TRUE(rig.ui.click(rig.formulaButton("个位定3码"_gbk)));
  EXPECT_EQ(planBox(), plans);

  // The network answers: the draw comes as a message, on the loop's next turn.
  ASSERT_TRUE(rig.network.answerNext());
  EXPECT_EQ(issueLabel(), "当前期号:041"_gbk) << "not before the window's thread takes the answer";
  EXPECT_EQ(historySize(), 50u);
  rig.ui.deliverWaitingEvents();
  EXPECT_EQ(issueLabel(), "当前期号:042"_gbk);
  EXPECT_EQ(historySize(), 51u);
  EXPECT_EQ(rig.groupSend.sends, 1);
  EXPECT_FALSE(rig.objects.first.schedule->pollOutstanding());
  EXPECT_EQ(rig.network.outstanding(), 0);
  EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(StalledServiceTest, AnswersArriveInTheOrderAskedAndTheReloadWaitsForThePoll) {
  rig.network.hold();
  publish(44, 53);  // 042 and 043 missed
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  pass();
  ASSERT_EQ(rig.network.waiting(), 1);
  const std::size_t callsBefore = rig.service.calls.size();

  ASSERT_TRUE(rig.network.answerNext());
  rig.ui.deliverWaitingEvents();
  EXPECT_EQ(issueLabel(), "当前期号:044"_gbk) << "the draw shows at once";
  ASSERT_EQ(rig.network.waiting(), 1) << "the reload of the missed draws is out";
  EXPECT_EQ(historySize(), 50u) << "the history waits for the reload";
  EXPECT_EQ(rig.groupSend.sends, 0);
  // The countdown goes on meanwhile and starts nothing else.
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(6);
    pass();
  }
  EXPECT_EQ(rig.network.waiting(), 1);

  ASSERT_TRUE(rig.network.answerNext());
  rig.ui.deliverWaitingEvents();
  EXPECT_EQ(historySize(), 53u) << "the history has no hole";
  EXPECT_EQ(rig.objects.first.drawHistory->at(1).issue, "043");
  EXPECT_EQ(rig.groupSend.sends, 1);
  std::vector<std::string> asked;
  for (std::size_t i = callsBefore; i < rig.service.calls.size(); ++i) asked.push_back(rig.service.calls[i].funname);
  EXPECT_EQ(asked, (std::vector<std::string>{"newestdraw", "select_draw"}));
}

TEST_F(StalledServiceTest, ClosingWhileACallHangsEndsTheProgramAndTheLateAnswerReachesNothing) {
  rig.network.hold();
  publish(42, 51);
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  pass();
  ASSERT_EQ(rig.network.waiting(), 1);
  EXPECT_FALSE(rig.survives([&] { rig.ui.requestClose(rig.mainWindow()); }));
  EXPECT_EQ(rig.exits, 1);
  // The objects are gone; an answer that comes now must touch none of them.
  rig.network.answerAll();
  rig.ui.deliverWaitingEvents();
  EXPECT_EQ(rig.exits, 1);
}

// The start-up while the init call hangs: the splash is up and can be closed.
class StalledStartUpTest : public testing::Test {
 protected:
  MainWindowRig rig;
};

TEST_F(StalledStartUpTest, TheSplashAnswersAndClosingItEndsTheProgram) {
  rig.network.hold();
  ASSERT_TRUE(rig.start());
  ASSERT_EQ(rig.network.waiting(), 1) << "the init call is out";
  const WindowId splash = rig.ui.windowNamed("SplashWindow");
  ASSERT_NE(splash, 0);
  EXPECT_TRUE(rig.ui.windowVisible(splash));
  EXPECT_EQ(rig.ui.window(rig.mainWindow()).activations, 0) << "the main window waits for the service";
  EXPECT_FALSE(rig.survives([&] { rig.ui.requestClose(splash); }));
  EXPECT_EQ(rig.exits, 1);
  rig.network.answerAll();
  rig.ui.deliverWaitingEvents();
  EXPECT_EQ(rig.exits, 1);
  EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(StalledStartUpTest, TheStartUpGoesOnWhenTheAnswersCome) {
  rig.network.hold();
  ASSERT_TRUE(rig.start());
  ASSERT_EQ(rig.network.waiting(), 1);
  // init, then the first poll, then the recent draws: one call out at a time.
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(rig.network.answerNext()) << step;
    ASSERT_TRUE(rig.survives([&] { rig.ui.deliverWaitingEvents(); }));
  }
  EXPECT_EQ(rig.network.waiting(), 0);
  EXPECT_EQ(rig.objects.first.windowReady, 1);
  EXPECT_TRUE(rig.ui.windowVisible(rig.mainWindow()));
  EXPECT_EQ(rig.ui.windowNamed("SplashWindow"), 0);
  EXPECT_EQ(rig.objects.first.drawHistory->size(), 50u);
  EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:041"_gbk);
  EXPECT_EQ(rig.service.callCount("init"), 1);
}

TEST_F(StalledStartUpTest, AFailedInitStillSaysWhy) {
  rig.service.setError("init", "1", "维护中");
  EXPECT_FALSE(rig.start());
  ASSERT_EQ(rig.messages.shown.size(), 1u);
  EXPECT_EQ(rig.messages.shown[0].text, "初始化连接服务器失败！：维护中 错误代码：1"_gbk);
}

}  // namespace
}  // namespace k3
