// The countdown of the running main window: the time left, the wait for the draw, and a new
// draw put everywhere it belongs.
#include <gtest/gtest.h>

#include "data/DrawFormats.h"
#include "data/DrawHistory.h"
#include "plan/IssueOrder.h"
#include "plan/PlanReplay.h"
#include "tests/mainwindow/MainWindowRig.h"

namespace k3 {
namespace {

using test::FakeDataService;
using test::MainWindowRig;
using test::recentDrawsText;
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
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() - 65;
  ASSERT_TRUE(rig.ui.tick(timer));
  ASSERT_TRUE(rig.ui.tick(timer));
  EXPECT_EQ(countdown(), "00：00：00"_gbk) << "the design text until the first pass";
  ASSERT_TRUE(rig.ui.tick(timer));
  EXPECT_EQ(countdown(), "01：05"_gbk);
}

TEST_F(DrawCountdownTest, CountsDownThenWaitsForTheDraw) {
  const std::int64_t next = rig.objects.first.schedule->nextDrawTime();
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
  EXPECT_EQ(rig.objects.first.drawHistory->size(), 50u);
  EXPECT_EQ(rig.service.calls.size(), static_cast<std::size_t>(calls)) << "the issue did not change";
  EXPECT_EQ(rig.groupSend.sends, 0);
}

TEST_F(DrawCountdownTest, ANewDrawGoesEverywhere) {
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  pass();
  publishDraw042();
  rig.clock.advance(6);
  pass();

  EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:042"_gbk);
  EXPECT_EQ((Texts{rig.text("透明标签_开奖1"_gbk), rig.text("透明标签_开奖3"_gbk), rig.text("透明标签_开奖5"_gbk)}),
            (Texts{"3", "4", "5"}));
  EXPECT_EQ(rig.objects.first.currentDraw->latest.issue, "042");
  EXPECT_EQ(rig.objects.first.currentDraw->next.issue, "043");
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 51u);
  EXPECT_EQ(rig.objects.first.drawHistory->front().numbers, "3,4,5");
  const auto rows = rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk));
  ASSERT_EQ(rows.size(), 51u);
  EXPECT_EQ(rows.front(), (Texts{"042", "3,4,5"}));
  EXPECT_EQ(rows[1][0], "041");
  // The plans were tested against it and the plan box shows them.
  const PlanSlot& slot = rig.objects.first.plans->slots().front();
  EXPECT_TRUE(std::any_of(slot.entries.begin(), slot.entries.end(),
                          [](const PlanEntry& entry) { return entry.lastDrawIssue == "042"; }));
  EXPECT_EQ(rig.text("编辑框_计划"_gbk), rig.objects.first.plans->renderPlanText("和值大小"_gbk) + "\r\n\r\n");
  EXPECT_EQ(rig.groupSend.sends, 1);

  // The next pass counts down to the draw after it.
  pass();
  EXPECT_EQ(countdown(), "09：53"_gbk);
  EXPECT_EQ(rig.ui.invalidUses, 0);
}

TEST_F(DrawCountdownTest, TheSameDrawAgainChangesNothing) {
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  publishDraw042();
  pass();
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 51u);
  const std::string box = rig.text("编辑框_计划"_gbk);

  // The service moves on to a new issue but still hands out the draw already shown.
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  rig.service.newestIssueReply = FakeDataService::ok("20261211043");
  for (int i = 0; i < 3; ++i) {
    rig.clock.advance(6);
    pass();
  }
  EXPECT_GE(rig.service.callCount("newestdraw"), 3);
  EXPECT_EQ(countdown(), "正在开奖……"_gbk);
  EXPECT_EQ(rig.objects.first.drawHistory->size(), 51u);
  EXPECT_EQ(rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk)).size(), 51u);
  EXPECT_EQ(rig.text("编辑框_计划"_gbk), box);
  EXPECT_EQ(rig.groupSend.sends, 1);
}

// The countdown runs on Beijing time, the lottery's, whatever zone the PC is set to: neither
// hours without a poll after a draw (UTC, UTC-5) nor a draw under way for good (UTC+9).
TEST(DrawCountdownZoneTest, CountsDownToTheDrawWhateverThePcZone) {
  for (const int zoneHours : {0, 9, -5}) {
    SCOPED_TRACE(zoneHours);
    MainWindowRig rig;
    rig.clock.zoneOffset = zoneHours * 3600;
    ASSERT_TRUE(rig.start());
    const ControlRef timer = rig.control("时钟_剩余开奖时间"_gbk);
    const auto pass = [&] {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.ui.tick(timer));
    };
    const std::int64_t drawAt = rig.clock.unix + 20 * 60;  // 15:30 Beijing time
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "20：00"_gbk);
    rig.clock.unix = drawAt + 1;
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "正在开奖……"_gbk);
    rig.service.newestIssueReply = FakeDataService::ok("20261211042");
    rig.service.setNewestDraw(
        "20261211| |042| |2026-12-11 15:30:00| |3,4,5| |12| |20261211| |043| |2026-12-11 15:40:00");
    rig.clock.advance(6);
    pass();
    EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:042"_gbk);
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "09：53"_gbk);
  }
}

// The countdown runs on the service's clock, which every reply states in its Date header: a PC
// whose clock is minutes slow or fast still counts down to the real draw and asks for it on
// time.
TEST(DrawCountdownClockTest, CountsDownByTheServiceClockWhenThePcClockIsOff) {
  for (const std::int64_t pcAhead : {-180, 240}) {
    SCOPED_TRACE(pcAhead);
    MainWindowRig rig;
    const std::int64_t drawAt = rig.clock.unix + 20 * 60;  // 15:30 by the service's clock
    rig.service.date = [&rig, pcAhead] { return test::httpDateOf(rig.clock.unix - pcAhead); };
    rig.clock.unix += pcAhead;
    ASSERT_TRUE(rig.start());
    const ControlRef timer = rig.control("时钟_剩余开奖时间"_gbk);
    const auto pass = [&] {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.ui.tick(timer));
    };
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "20：00"_gbk);
    rig.clock.unix = drawAt + pcAhead - 1;
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "00：01"_gbk);
    rig.service.newestIssueReply = FakeDataService::ok("20261211042");
    rig.service.setNewestDraw(
        "20261211| |042| |2026-12-11 15:30:00| |3,4,5| |12| |20261211| |043| |2026-12-11 15:40:00");
    rig.clock.advance(7);
    pass();
    EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:042"_gbk);
    pass();
    EXPECT_EQ(rig.text("透明标签_开奖时间"_gbk), "09：54"_gbk);
  }
}

// Draws missed while the computer slept or the service was away: the next draw that does not
// follow the newest one held brings the recent draws again, and the history, its list and the
// plans are rebuilt as if nothing had been missed.
class MissedDrawsTest : public DrawCountdownTest {
 protected:
  // The service's draws now end at `newest` (recentDrawsText numbering), `count` of them listed.
  void publish(int newest, int count) {
    serviceDraws = recentDrawsText(count, newest);
    rig.service.setRecentDraws(serviceDraws);
    const DrawHistory listed = historyOf(serviceDraws);
    const DrawRecord& draw = listed.front();
    rig.service.newestIssueReply = FakeDataService::ok(draw.issuePrefix + draw.issue);
    rig.service.setNewestDraw(draw.issuePrefix + "| |" + draw.issue + "| |" + draw.drawTime + "| |" + draw.numbers +
                              "| |" + std::to_string(draw.drawValue) + "| |" + draw.issuePrefix + "| |999| |" +
                              "2026-12-31 23:59:00");
  }
  static DrawHistory historyOf(const std::string& text) {
    DrawTable table;
    EXPECT_TRUE(buildDrawTable(text, table));
    return createDrawHistory(table, table.rows());
  }
  void untilADrawArrives() {
    rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
    rig.clock.advance(6);
    pass();
  }
  // The window holds exactly the service's draws, newest first, without a hole, and the plan
  // box shows what a fresh replay of them gives.
  void expectCaughtUp(std::size_t rows) {
    const DrawHistory expected = historyOf(serviceDraws);
    ASSERT_EQ(rig.objects.first.drawHistory->size(), rows);
    for (std::size_t i = 0; i < rows; ++i) EXPECT_EQ((*rig.objects.first.drawHistory)[i], expected[i]) << i;
    for (std::size_t i = 1; i < rows; ++i) {
      EXPECT_TRUE(isNextIssue(
          (*rig.objects.first.drawHistory)[i].issuePrefix, (*rig.objects.first.drawHistory)[i].issue,
          (*rig.objects.first.drawHistory)[i - 1].issuePrefix, (*rig.objects.first.drawHistory)[i - 1].issue))
          << "a hole before " << (*rig.objects.first.drawHistory)[i - 1].issue;
    }
    const auto shown = rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk));
    ASSERT_EQ(shown.size(), rows);
    for (std::size_t i = 0; i < rows; ++i) EXPECT_EQ(shown[i], (Texts{expected[i].issue, expected[i].numbers})) << i;
    PlanManager fresh(*rig.objects.first.formulaNames);
    fresh.setPlanner("红马计划"_gbk);
    ASSERT_TRUE(fresh.addFormula("和值大小"_gbk, "和值大小"_gbk, 3));
    replayHistory(fresh, expected);
    EXPECT_EQ(rig.text("编辑框_计划"_gbk), fresh.renderPlanText("和值大小"_gbk) + "\r\n\r\n");
    EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:"_gbk + expected.front().issue);
  }
  std::string lastSelectCount() const {
    for (auto call = rig.service.calls.rbegin(); call != rig.service.calls.rend(); ++call) {
      if (call->funname == "select_draw") return call->params.empty() ? "" : call->params.front();
    }
    return "";
  }

  std::string serviceDraws;
};

TEST_F(MissedDrawsTest, TheNextDrawNeedsNoReload) {
  publish(42, 51);
  untilADrawArrives();
  EXPECT_EQ(rig.service.callCount("select_draw"), 1) << "only the start-up's";
  expectCaughtUp(51);
}

TEST_F(MissedDrawsTest, DrawsMissedWithinTheDayAreLoadedAgain) {
  publish(44, 53);  // 042 and 043 missed
  untilADrawArrives();
  EXPECT_EQ(rig.service.callCount("select_draw"), 2);
  EXPECT_EQ(lastSelectCount(), "53") << "the start-up's count and the three new draws";
  expectCaughtUp(53);
  EXPECT_EQ(rig.groupSend.sends, 1);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.ui.invalidUses, 0);

  // The draw after it follows on as usual.
  publish(45, 54);
  untilADrawArrives();
  EXPECT_EQ(rig.service.callCount("select_draw"), 2);
  expectCaughtUp(54);
}

TEST_F(MissedDrawsTest, DrawsMissedOverMidnightAreLoadedAgain) {
  publish(84, 93);  // from 042 of the 11th to 001 of the 12th missed: 002 of the 12th arrives
  untilADrawArrives();
  EXPECT_EQ(lastSelectCount(), "93");
  EXPECT_EQ(rig.objects.first.drawHistory->front().issuePrefix, "20261212");
  expectCaughtUp(93);
}

// A sleep of a day of draws that wakes on the same issue number: the draw is a new one, and
// the day of draws missed comes with it.
TEST_F(MissedDrawsTest, TheSameNumberADayLaterIsANewDraw) {
  publish(41 + kIssuesPerDay, 132);
  untilADrawArrives();
  EXPECT_EQ(lastSelectCount(), "132");
  EXPECT_EQ(rig.objects.first.drawHistory->front().issuePrefix, "20261212");
  expectCaughtUp(132);
  EXPECT_EQ(rig.groupSend.sends, 1);
}

TEST_F(MissedDrawsTest, OlderDrawsThanTheServiceListsAreKept) {
  publish(44, 20);  // a service that lists fewer draws than asked
  untilADrawArrives();
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 53u);
  const DrawHistory listed = historyOf(serviceDraws);
  const DrawHistory started = historyOf(recentDrawsText(50));
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ((*rig.objects.first.drawHistory)[i], listed[i]) << i;
  for (std::size_t i = 20; i < 53; ++i) EXPECT_EQ((*rig.objects.first.drawHistory)[i], started[i - 3]) << i;
}

TEST_F(MissedDrawsTest, ADrawListedAfterTheOneShownWaitsForItsOwnPoll) {
  publish(44, 53);
  rig.service.setRecentDraws(recentDrawsText(54, 45));  // 045 landed between the two calls
  untilADrawArrives();
  expectCaughtUp(53);
  publish(45, 54);
  untilADrawArrives();
  EXPECT_EQ(rig.service.callCount("select_draw"), 2) << "045 follows 044: no reload";
  expectCaughtUp(54);
}

TEST_F(MissedDrawsTest, AFailedReloadIsTriedAgainWithoutAMessage) {
  publish(44, 53);
  rig.service.setError("select_draw", "1", "busy");
  untilADrawArrives();
  // The new draw is shown all the same; the hole waits for the service, and so do the groups:
  // the plans over the hole would go out as misses.
  EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:044"_gbk);
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 51u);
  EXPECT_EQ(rig.objects.first.drawHistory->front().issue, "044");
  EXPECT_EQ(rig.groupSend.sends, 0);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_TRUE(rig.handlers.countdown().backfillPending());

  const int tries = rig.service.callCount("select_draw");
  for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
  EXPECT_EQ(rig.service.callCount("select_draw"), tries + 1) << "one more try after the retry interval";
  EXPECT_EQ(rig.groupSend.sends, 0);
  rig.service.setRecentDraws(serviceDraws);
  for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
  EXPECT_FALSE(rig.handlers.countdown().backfillPending());
  EXPECT_EQ(lastSelectCount(), "53") << "down to the newest draw held before the hole";
  expectCaughtUp(53);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.groupSend.sends, 1) << "the draw goes out once the history is whole";
  for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
  EXPECT_EQ(rig.groupSend.sends, 1);
}

// A laptop closed from morning to evening misses more draws than the start-up loads, and the
// network is often not back the moment it wakes.  The retry reaches back to the newest draw
// held before the sleep, not just 50 draws behind the one now on top.
TEST_F(MissedDrawsTest, AFailedReloadAfterALongSleepLeavesNoHole) {
  publish(41 + 60, 200);  // 60 draws missed, the last 19 of them the next day's
  rig.service.setError("select_draw", "1", "busy");
  untilADrawArrives();
  ASSERT_TRUE(rig.handlers.countdown().backfillPending());
  rig.service.setRecentDraws(serviceDraws);
  for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
  EXPECT_EQ(lastSelectCount(), "110");
  EXPECT_FALSE(rig.handlers.countdown().backfillPending());
  expectCaughtUp(110);
  EXPECT_EQ(rig.groupSend.sends, 1);
}

// While the hole is open, more draws come: one right after the draw on top, or one after
// another sleep.  Each reloads at once, still down to the newest draw held before the hole,
// and the retries go on until the history is whole.
class DrawsWhileAHoleIsOpenTest : public MissedDrawsTest {
 protected:
  void openAHoleThenGet(int newest, std::size_t rows) {
    publish(41 + 60, 200);
    rig.service.setError("select_draw", "1", "busy");
    untilADrawArrives();
    EXPECT_EQ(rig.groupSend.sends, 0);

    publish(newest, 200);
    rig.service.setError("select_draw", "1", "busy");
    const int tries = rig.service.callCount("select_draw");
    untilADrawArrives();
    EXPECT_EQ(rig.service.callCount("select_draw"), tries + 1) << "a reload with the draw";
    EXPECT_EQ(rig.objects.first.drawHistory->front().issue, historyOf(serviceDraws).front().issue);
    EXPECT_TRUE(rig.handlers.countdown().backfillPending());
    EXPECT_EQ(rig.groupSend.sends, 1) << "a second draw goes out as it stands: the groups wait no longer";

    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
    }
    EXPECT_TRUE(rig.handlers.countdown().backfillPending()) << "still no answer";
    rig.service.setRecentDraws(serviceDraws);
    for (int i = 0; i < DrawCountdown::kBackfillRetryPasses; ++i) pass();
    EXPECT_EQ(lastSelectCount(), std::to_string(rows));
    EXPECT_FALSE(rig.handlers.countdown().backfillPending());
    expectCaughtUp(rows);
    EXPECT_EQ(rig.groupSend.sends, 1);
  }
};

TEST_F(DrawsWhileAHoleIsOpenTest, TheNextDraw) { openAHoleThenGet(41 + 61, 111); }

TEST_F(DrawsWhileAHoleIsOpenTest, ADrawAfterAnotherSleep) { openAHoleThenGet(41 + 109, 159); }

// The service lists fewer draws than asked: it has no more, and the draws it lacks stay
// missing without a reload every 6 seconds.
TEST_F(MissedDrawsTest, AServiceThatLacksTheMissedDrawsEndsTheRetries) {
  publish(41 + 60, 30);  // the service holds 072 to 101 only
  untilADrawArrives();
  EXPECT_EQ(lastSelectCount(), "110");
  EXPECT_FALSE(rig.handlers.countdown().backfillPending());
  const DrawHistory& history = *rig.objects.first.drawHistory;
  ASSERT_EQ(history.size(), 80u);
  EXPECT_EQ(history[29], historyOf(serviceDraws).back());
  EXPECT_EQ(history[30], historyOf(recentDrawsText(50)).front());
  const int tries = rig.service.callCount("select_draw");
  for (int i = 0; i < 3 * DrawCountdown::kBackfillRetryPasses; ++i) pass();
  EXPECT_EQ(rig.service.callCount("select_draw"), tries);
  EXPECT_EQ(rig.groupSend.sends, 1);
}

TEST_F(MissedDrawsTest, AnOutageIsShownAndRiddenOut) {
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  rig.service.down = true;
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(6);
    pass();
    EXPECT_EQ(countdown(), "正在重新连接……"_gbk) << i;
  }
  // A pass between two polls keeps saying so rather than flicker back to the drawing text.
  pass();
  EXPECT_EQ(countdown(), "正在重新连接……"_gbk);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.objects.first.drawHistory->size(), 50u);

  rig.service.down = false;
  publish(45, 54);
  rig.clock.advance(6);
  pass();
  expectCaughtUp(54);
  pass();
  EXPECT_NE(countdown(), "正在重新连接……"_gbk);
  EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(MissedDrawsTest, AServiceThatHasNoNewDrawYetIsNoOutage) {
  rig.clock.unix = rig.objects.first.schedule->nextDrawTime() + 1;
  for (int i = 0; i < 3; ++i) {
    rig.clock.advance(6);
    pass();
    EXPECT_EQ(countdown(), "正在开奖……"_gbk);
  }
}

}  // namespace
}  // namespace k3
