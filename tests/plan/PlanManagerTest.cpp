/*
 * Drives PlanManager through whole runs: formulas are added as slots, draws are fed in issue
 * order, and each slot's rendered plan text is checked line by line. A slot keeps entries, which
 * are windows of planLength issues carrying one forecast. A hit within a window settles it, a miss
 * leaves it waiting until its last issue, and a settled window opens the next one after the draw.
 * Forecasts are seeded from the planner and formula names, so setPlanner comes before any draw,
 * and replaying with the same planner reproduces the text. Later tests cover dated draws: gaps,
 * midnight, stale draws and the miss-count wipe.
 */
#include <gtest/gtest.h>

#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

struct Draw {
  std::string issue, numbers;
  int value;
};

// Sums 6, 13, 10, 11 and 9 over issues 041 to 045, with no date.
const std::vector<Draw> kFiveDraws = {
    {"041", "1,2,3", 6}, {"042", "2,5,6", 13}, {"043", "3,3,4", 10}, {"044", "1,4,6", 11}, {"045", "2,2,5", 9}};

class PlanManagerTest : public testing::Test {
 protected:
  // The planner's name seeds every forecast, so it is set before any formula or draw.
  PlanManagerTest() : manager(dispatch) { manager.setPlanner("红马计划"_gbk); }

  // The name serves as both plan type and display name. An ASSERT in a void helper only returns
  // from the helper, so the failure is recorded but the test goes on.
  void add(const std::string& formula, int planLength = 3) {
    ASSERT_TRUE(manager.addFormula(formula, formula, planLength));
  }
  // The first refused draw stops the feed, because the ASSERT returns from this helper.
  void feed(const std::vector<Draw>& draws) {
    for (const Draw& draw : draws) ASSERT_TRUE(manager.addDraw(draw.issue, draw.numbers, draw.value));
  }

  FormulaNameDispatch dispatch;
  PlanManager manager;
};

TEST(PlanSeeds, FromTheGbkDigestOfTheName) {
  EXPECT_EQ(plannerSeedOf("红马计划"_gbk), 446949761);
  EXPECT_EQ(plannerSeedOf("超神计划"_gbk), 687401236);  // negative as signed: its absolute value
  EXPECT_EQ(formulaSeedOf("和值大小"_gbk), 11836362);
  EXPECT_EQ(formulaSeedOf("个位定3码"_gbk), 1769359);
}

// issueSeq adds offset to the issue's last three digits and wraps from 082 to 001, padding shorter
// issues to three digits. For example, 081 + 3 steps through 082 and 001 to 002. Likewise 080 + 84
// is 164, and one 82-issue day less leaves 082.
TEST_F(PlanManagerTest, IssueSequenceNumbers) {
  struct Case {
    std::string issue;
    int offset;
    std::string seq;
  } cases[] = {{"082", 1, "001"}, {"081", 3, "002"}, {"041", 0, "041"},         {"40", 1, "041"},  {"0", 1, "001"},
               {"7", 0, "007"},   {"082", 0, "082"}, {"20261211042", 2, "044"}, {"080", 84, "082"}};
  for (const auto& c : cases) EXPECT_EQ(manager.issueSeq(c.issue, c.offset), c.seq) << c.issue << "+" << c.offset;
}

// Forecast 大 throughout: 041 (sum 6) misses and 042 (13) hits, closing 041-043. The next window
// starts at 043, which (10) misses, and 044 (11) hits; 045-047 then waits.
TEST_F(PlanManagerTest, SumBigSmallPlansOverFiveDraws) {
  add("和值大小"_gbk);
  feed(kFiveDraws);
  EXPECT_EQ(manager.renderPlanText("和值大小"_gbk),
            "041-043期 红马计划和值大小【大】 <042期-2,5,6>→中\r\n"
            "043-045期 红马计划和值大小【大】 <044期-1,4,6>→中\r\n"
            "045-047期 红马计划和值大小【大】 等开\r\n"_gbk);
}

// 个位定3码 puts no forecast in brackets; instead the text ends with two blank lines and the open
// window's codes. At 043 and 044 a window is hit on its first issue, so the next one starts just
// one issue later.
TEST_F(PlanManagerTest, PositionCodesUseTheTwoBlockLayout) {
  add("个位定3码"_gbk);
  feed(kFiveDraws);
  EXPECT_EQ(manager.renderPlanText("个位定3码"_gbk),
            "041-043期 红马计划个位定3码 <042期-2,5,6>→中\r\n"
            "043-045期 红马计划个位定3码 <043期-3,3,4>→中\r\n"
            "044-046期 红马计划个位定3码 <044期-1,4,6>→中\r\n"
            "045-047期 红马计划个位定3码 等开\r\n"
            "\r\n\r\n 02 03 04\r\n"_gbk);
}

// With planLength 1 every draw settles a window. 045 (sum 9) misses 大, so it shows its draw with
// 无, and the next forecast is 小.
TEST_F(PlanManagerTest, OneIssuePlansShowTheMissedDraw) {
  add("和值大小"_gbk, 1);
  feed(kFiveDraws);
  // The misses before 044 pile up and wipe the history; a miss shows its draw.
  EXPECT_EQ(manager.renderPlanText("和值大小"_gbk),
            "044期 红马计划和值大小【大】 <044期-1,4,6>→中\r\n"
            "045期 红马计划和值大小【大】 <045期-2,2,5>→无\r\n"
            "046期 红马计划和值大小【小】 等开\r\n"_gbk);
}

// After 082 the issue count wraps: the first window runs 082-002, and the one after the hit at 082
// starts at 001.
TEST_F(PlanManagerTest, WindowAfterTheLastIssueOfTheDayStartsAtOne) {
  add("个位定6码"_gbk);  // all six codes: every draw hits
  feed({{"082", "6,6,6", 18}});
  EXPECT_EQ(manager.renderPlanText("个位定6码"_gbk),
            "082-002期 红马计划个位定6码【01 02 03 04 05 06】 <082期-6,6,6>→中\r\n"
            "001-003期 红马计划个位定6码【01 02 03 04 05 06】 等开\r\n"_gbk);
}

// 041's sum of 6 misses 大, but the window still has 042 and 043. So it stays waiting and keeps the
// draw, which the rendered line does not show.
TEST_F(PlanManagerTest, MissInsideTheWindowKeepsWaitingAndRecordsTheDraw) {
  add("和值大小"_gbk);
  feed({kFiveDraws[0]});  // forecast 大 against a small sum
  const PlanEntry& open = manager.slots()[0].entries.back();
  EXPECT_EQ(open.status, kWaiting);
  EXPECT_EQ(open.lastDrawIssue, "041");
  EXPECT_EQ(open.lastDrawNumbers, "1,2,3");
  EXPECT_EQ(manager.renderPlanText("和值大小"_gbk), "041-043期 红马计划和值大小【大】 等开\r\n"_gbk);
}

TEST_F(PlanManagerTest, SecondMissAmongTheLastThreeWipesTheHistory) {
  add("个位定0码"_gbk, 1);  // no codes: every draw misses
  feed({{"001", "1,2,3", 6}});
  // The first miss shows with 无; the bare tail is the two-block layout with no codes to show.
  EXPECT_EQ(manager.renderPlanText("个位定0码"_gbk),
            "001期 红马计划个位定0码 <001期-1,2,3>→无\r\n002期 红马计划个位定0码 等开\r\n\r\n\r\n \r\n"_gbk);
  feed({{"002", "1,2,4", 7}});
  // The second miss wipes every settled entry, leaving only the open 003 window.
  EXPECT_EQ(manager.renderPlanText("个位定0码"_gbk), "003期 红马计划个位定0码 等开\r\n\r\n\r\n \r\n"_gbk);
  manager.setWipeAfterMisses(0);
  feed({{"003", "1,2,5", 8}});
  // With wiping off at 0, the 003 miss is kept beside the new waiting entry, two in all.
  EXPECT_EQ(manager.slots()[0].entryCount(), 2);
}

TEST_F(PlanManagerTest, PlannerChangesEveryForecastAndReplayReproduces) {
  add("和值大小"_gbk);
  add("个位定4码"_gbk);
  add("二不同号"_gbk);
  feed(kFiveDraws);
  std::string first;
  for (int i = 1; i <= manager.getSlotCount(); ++i) first += manager.renderSlotAt(i);

  // clearEntries drops the entries but keeps the slots, so the same draws can be replayed;
  // renderSlotAt counts from 1.
  manager.clearEntries();
  manager.setPlanner("超神计划"_gbk);
  feed(kFiveDraws);
  for (int i = 1; i <= manager.getSlotCount(); ++i) {
    EXPECT_EQ(manager.renderSlotAt(i).find("红马计划"_gbk), std::string::npos);
  }
  EXPECT_NE(manager.latestForecast("个位定4码"_gbk) + manager.latestForecast("二不同号"_gbk), "");

  manager.clearEntries();
  manager.setPlanner("红马计划"_gbk);
  feed(kFiveDraws);
  std::string again;
  for (int i = 1; i <= manager.getSlotCount(); ++i) again += manager.renderSlotAt(i);
  EXPECT_EQ(again, first);
}

// Refused draws leave no trace. The three-number draw with value 0 is accepted yet, as the entry
// count shows, opens no entry.
TEST_F(PlanManagerTest, BadAndEmptyDrawsChangeNothing) {
  add("和值大小"_gbk);
  EXPECT_FALSE(manager.addDraw("", "", 0));  // an empty history record: no three numbers
  EXPECT_TRUE(manager.addDraw("041", "1,2,3", 0));
  EXPECT_FALSE(manager.addDraw("041", "1,2", 6));
  EXPECT_FALSE(manager.addDraw("041", "1,2,3,4", 6));
  EXPECT_FALSE(manager.addDraw("041", "", 6));
  EXPECT_EQ(manager.slots()[0].entryCount(), 0);
  EXPECT_EQ(manager.renderPlanText("和值大小"_gbk), "");
}

TEST_F(PlanManagerTest, SlotLookupAndLengths) {
  add("和值大小"_gbk);
  add("个位定3码"_gbk, 2);
  // findFormula and formulaNameAt count from 1, giving 0 or an empty name outside the range.
  EXPECT_EQ(manager.findFormula("个位定3码"_gbk), 2);
  EXPECT_EQ(manager.findFormula("无此公式"_gbk), 0);
  EXPECT_EQ(manager.renderPlanText("无此公式"_gbk), "");
  EXPECT_EQ(manager.latestForecast("无此公式"_gbk), "");
  EXPECT_EQ(manager.formulaNameAt(0), "");
  EXPECT_EQ(manager.formulaNameAt(3), "");
  EXPECT_EQ(manager.slots()[1].planLength, 2);
  // With true, only the named slot changes, and none is named here; with false, every slot takes
  // the length.
  manager.setPlanLength(1, "无此公式"_gbk, true);
  EXPECT_EQ(manager.slots()[0].planLength, 3);
  manager.setPlanLength(1, "", false);
  EXPECT_EQ(manager.slots()[0].planLength, 1);
  EXPECT_EQ(manager.slots()[1].planLength, 1);
  PlanSlot copy;
  EXPECT_TRUE(manager.copySlot("个位定3码"_gbk, copy));
  EXPECT_EQ(copy.formula->取下期预测(0), "03 04 05");
  // removeSlot returns how many slots it removed: 1, then 0 once the slot is gone.
  EXPECT_EQ(manager.removeSlot("和值大小"_gbk), 1);
  EXPECT_EQ(manager.removeSlot("和值大小"_gbk), 0);
  EXPECT_EQ(manager.getSlotCount(), 1);
}

TEST_F(PlanManagerTest, MaxEntriesDropsTheOldest) {
  // With wiping off, five one-issue windows settle and a sixth opens at 046. A cap of 2 keeps the
  // newest two, so the last one is 046.
  add("和值大小"_gbk, 1);
  manager.setWipeAfterMisses(0);
  manager.setMaxEntries(2);
  feed(kFiveDraws);
  EXPECT_EQ(manager.slots()[0].entryCount(), 2);
  EXPECT_EQ(manager.slots()[0].entries.back().firstIssue, "046");
}

// Draws missing from the history: a window whose last issue lies before the draw closes as a
// miss (as it would have at its last issue) and never takes a hit from outside it; windows
// that reach over midnight stay open for the next day's issues.
TEST_F(PlanManagerTest, WindowsThatWentByWithoutTheirDrawsClose) {
  struct Fed {
    std::string prefix, issue, numbers;
    int value;
  };
  const std::string hit6 = "红马计划个位定6码【01 02 03 04 05 06】 "_gbk;  // every draw hits
  const std::string miss0 = "红马计划个位定0码 "_gbk;                      // every draw misses
  const std::string miss0End = "\r\n\r\n \r\n";
  struct Case {
    const char* what;
    std::string formula;
    int planLength;
    std::vector<Fed> draws;
    std::string text;
  } cases[] = {
      {"a gap inside the window's day closes it",
       "个位定0码"_gbk,
       3,
       {{"20261211", "041", "1,2,3", 6}, {"20261211", "045", "2,2,5", 9}},
       "041-043期 "_gbk + miss0 + "挂\r\n046-048期 "_gbk + miss0 + "等开\r\n"_gbk + miss0End},
      {"a draw after the window is no hit of it",
       "个位定6码"_gbk,
       3,
       {{"20261211", "041", "1,2,3", 6}, {"20261211", "046", "2,2,5", 9}},
       "041-043期 "_gbk + hit6 + "<041期-1,2,3>→中\r\n042-044期 "_gbk + hit6 + "挂\r\n047-049期 "_gbk + hit6 +
           "等开\r\n"_gbk},
      {"the window's last issue still closes it as before",
       "个位定0码"_gbk,
       3,
       {{"20261211", "041", "1,2,3", 6}, {"20261211", "043", "2,2,5", 9}},
       "041-043期 "_gbk + miss0 + "挂\r\n044-046期 "_gbk + miss0 + "等开\r\n"_gbk + miss0End},
      {"a window over midnight takes the next day's draw",
       "个位定6码"_gbk,
       3,
       {{"20261211", "081", "1,2,3", 6}, {"20261212", "001", "3,4,5", 12}, {"20261212", "006", "1,1,1", 3}},
       "081-001期 "_gbk + hit6 + "<081期-1,2,3>→中\r\n082-002期 "_gbk + hit6 + "<001期-3,4,5>→中\r\n002-004期 "_gbk +
           hit6 + "挂\r\n007-009期 "_gbk + hit6 + "等开\r\n"_gbk},
      {"a window that ended at midnight closes with the next day's draw",
       "个位定0码"_gbk,
       3,
       {{"20261211", "080", "1,2,3", 6}, {"20261212", "001", "3,4,5", 12}},
       "080-082期 "_gbk + miss0 + "挂\r\n002-004期 "_gbk + miss0 + "等开\r\n"_gbk + miss0End},
      {"a day's draws missed",
       "个位定0码"_gbk,
       3,
       {{"20261211", "041", "1,2,3", 6}, {"20261212", "040", "3,4,5", 12}},
       "041-043期 "_gbk + miss0 + "挂\r\n041-043期 "_gbk + miss0 + "等开\r\n"_gbk + miss0End},
      {"a one-issue window names its own issue, not a draw outside it",
       "个位定6码"_gbk,
       1,
       {{"20261211", "041", "1,2,3", 6}, {"20261211", "044", "2,2,5", 9}},
       "041期 "_gbk + hit6 + "<041期-1,2,3>→中\r\n042期 "_gbk + hit6 + "<042期->→无\r\n045期 "_gbk + hit6 +
           "等开\r\n"_gbk},
      {"draws without a date prefix keep the window open (no telling how far apart they are)",
       "个位定0码"_gbk,
       3,
       {{"", "041", "1,2,3", 6}, {"", "045", "2,2,5", 9}},
       "041-043期 "_gbk + miss0 + "等开\r\n"_gbk + miss0End},
  };
  // Each case uses a fresh manager with wiping off, so repeated misses do not clear away the
  // closed windows. In the first case 041 misses, then 045 arrives after 043. So 041-043 closes as
  // 挂, and the next window starts at 046, after the draw that closed it.
  for (const Case& c : cases) {
    PlanManager plans(dispatch);
    plans.setPlanner("红马计划"_gbk);
    plans.setWipeAfterMisses(0);
    ASSERT_TRUE(plans.addFormula(c.formula, c.formula, c.planLength));
    for (const Fed& draw : c.draws) ASSERT_TRUE(plans.addDraw(draw.prefix, draw.issue, draw.numbers, draw.value));
    EXPECT_EQ(plans.renderPlanText(c.formula), c.text) << c.what;
    EXPECT_EQ(plans.slots()[0].entries.back().status, kWaiting) << c.what;
  }
}

// Plans are tested against the draws after the one that opened them, told apart by date and
// issue: a dated draw no newer than the last one is refused and changes nothing, the next
// draw carries on as if it had never come.
TEST_F(PlanManagerTest, ADatedDrawNoNewerThanTheLastOneChangesNothing) {
  struct Case {
    const char* what;
    std::string formula;  // 个位定6码: every draw hits; 个位定0码: none does
    std::string prefix, issue;
  } cases[] = {
      {"the newest draw again", "个位定6码"_gbk, "20261211", "041"},
      {"an older draw of the same day", "个位定6码"_gbk, "20261211", "040"},
      {"the day before's draw with the open window's last issue", "个位定0码"_gbk, "20261210", "043"},
      {"the day before's draw, to a plan that hits every draw", "个位定6码"_gbk, "20261210", "044"},
  };
  for (const Case& c : cases) {
    PlanManager plans(dispatch), expected(dispatch);
    // Both managers get the same formula and first draw. Only plans sees the refused draw, so its
    // text must afterward match expected's.
    for (PlanManager* m : {&plans, &expected}) {
      m->setPlanner("红马计划"_gbk);
      ASSERT_TRUE(m->addFormula(c.formula, c.formula, 3));
      ASSERT_TRUE(m->addDraw("20261211", "041", "1,2,3", 6));
    }
    const std::string before = plans.renderPlanText(c.formula);
    EXPECT_FALSE(plans.addDraw(c.prefix, c.issue, "4,5,6", 15)) << c.what;
    EXPECT_EQ(plans.renderPlanText(c.formula), before) << c.what;
    for (PlanManager* m : {&plans, &expected}) ASSERT_TRUE(m->addDraw("20261211", "042", "2,5,6", 13));
    EXPECT_EQ(plans.renderPlanText(c.formula), expected.renderPlanText(c.formula)) << c.what;
  }
  // Clearing the plans starts a new run: the same draws replay.
  add("个位定6码"_gbk);
  // Clearing entries also forgets the newest draw, so the same dated 041 is accepted again and
  // renders as before.
  ASSERT_TRUE(manager.addDraw("20261211", "041", "1,2,3", 6));
  const std::string once = manager.renderPlanText("个位定6码"_gbk);
  manager.clearEntries();
  ASSERT_TRUE(manager.addDraw("20261211", "041", "1,2,3", 6));
  EXPECT_EQ(manager.renderPlanText("个位定6码"_gbk), once);
}

TEST_F(PlanManagerTest, AWindowThatWentByCountsAsAMissForTheWipe) {
  // Wiping stays at its default: 001 misses, then 004 arrives after window 002. That window closes
  // as a second miss and wipes the history, so only the window after 004 remains.
  add("个位定0码"_gbk, 1);
  ASSERT_TRUE(manager.addDraw("20261211", "001", "1,2,3", 6));
  ASSERT_TRUE(manager.addDraw("20261211", "004", "1,2,4", 7));  // the window 002 went by: a second miss
  EXPECT_EQ(manager.renderPlanText("个位定0码"_gbk), "005期 红马计划个位定0码 等开\r\n\r\n\r\n \r\n"_gbk);
}

}  // namespace
}  // namespace k3
