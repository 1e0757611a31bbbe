#include <gtest/gtest.h>

#include <random>

#include "core/AppInfo.h"
#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"
#include "plan/PlanScoreboard.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

// `count` draws, 82 a day from issue `firstIssue` on, newest first as the program holds them.
DrawHistory makeHistory(int count, int firstIssue = 1) {
  std::mt19937 dice(8203);
  std::uniform_int_distribution<int> face(1, 6);
  DrawHistory history;
  for (int n = firstIssue - 1; n < firstIssue - 1 + count; ++n) {
    const int a = face(dice), b = face(dice), c = face(dice);
    char issue[8];
    std::snprintf(issue, sizeof issue, "%03d", n % 82 + 1);
    history.insert(history.begin(),
                   DrawRecord{std::to_string(20261201 + n / 82), issue, "",
                              std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c), a + b + c});
  }
  return history;
}

PlanScoreboard builtInBoard() {
  const AppInfo info = AppInfo::builtIn();
  return PlanScoreboard(info.plannerConfiguration, info.formulaList, info.plannerNames);
}

// What k3plan replays: the built-in plans, one planner, one plan length, the whole history;
// with no plan ever wiped from the box, its entries are every plan of the replay.
std::vector<std::pair<int, int>> replayedCounts(const std::string& planner, int length, const DrawHistory& history) {
  const AppInfo info = AppInfo::builtIn();
  test::RecordingMessageBoxes messages;
  const FormulaNameDispatch dispatch;
  PlanManager plans(dispatch);
  buildPlans(plans, messages, info.plannerConfiguration, info.formulaList, true);
  plans.setWipeAfterMisses(0);
  plans.setPlanner(planner);
  applyPlanLength(plans, length, history);
  std::vector<std::pair<int, int>> counts;  // (closed, hits) per formula
  for (const PlanSlot& slot : plans.slots()) {
    int closed = 0, hits = 0;
    for (const PlanEntry& entry : slot.entries) {
      closed += entry.status != kWaiting;
      hits += entry.status == kHit;
    }
    counts.emplace_back(closed, hits);
  }
  return counts;
}

// Every cell of a board fed `history` draw by draw against a full replay of its planner and
// plan length.
void expectEveryCellEqualsAFullReplay(const DrawHistory& history, const char* what) {
  PlanScoreboard board = builtInBoard();
  ASSERT_EQ(board.error(), "");
  board.addHistory(history);
  ASSERT_EQ(board.plannerCount(), 8);
  ASSERT_EQ(board.formulaCount(), 16);
  EXPECT_EQ(board.drawCount(), static_cast<int>(history.size())) << what;

  const std::vector<std::string> planners = gbkSplit(AppInfo::builtIn().plannerNames, " ");
  int differing = 0;
  for (int length = 1; length <= 3; ++length) {
    const std::vector<ScoreRow> rows = board.rows(length);
    ASSERT_EQ(rows.size(), 128u);
    for (std::size_t p = 0; p < planners.size(); ++p) {
      const auto expected = replayedCounts(planners[p], length, history);
      for (std::size_t f = 0; f < expected.size(); ++f) {
        const ScoreRow& row = rows[p * 16 + f];
        EXPECT_EQ(row.planner, planners[p]);
        differing += row.closed != expected[f].first || row.hits != expected[f].second;
      }
    }
  }
  EXPECT_EQ(differing, 0) << what << ": cells of 384 that differ from a full replay";
}

// Newest first: the draws from index `from` up to `to` (excluded) taken out.
DrawHistory without(DrawHistory history, std::size_t from, std::size_t to) {
  history.erase(history.begin() + static_cast<std::ptrdiff_t>(from), history.begin() + static_cast<std::ptrdiff_t>(to));
  return history;
}

TEST(PlanScoreboardTest, EveryCellEqualsAFullReplayOfThatPlannerAndLength) {
  // 300 draws from 20261201-040: index i (newest first) is draw number 338 - i of the run.
  const DrawHistory full = makeHistory(300, 40);
  // 81 draws missed: the draw after the gap has the issue number of the one before it, a day
  // later, so the plans it opens cover the same issue numbers as the one the gap closed.
  const DrawHistory dayMissed = without(full, 100, 181);
  DrawHistory sameForecasts = dayMissed;
  // The same dice too: every such plan also has the forecast of the one the gap closed.
  sameForecasts[99].numbers = sameForecasts[100].numbers;
  sameForecasts[99].drawValue = sameForecasts[100].drawValue;
  DrawHistory fewMissed = makeHistory(243, 40);
  for (int missing : {200, 120, 119}) fewMissed.erase(fewMissed.begin() + missing);
  const struct {
    const char* what;
    DrawHistory history;
  } cases[] = {
      // Starts mid-day and crosses day ends, where sequence numbers wrap from 082 to 001.
      {"no draw missed", full},
      {"three issues missed, whose plans' windows pass without their draw", fewMissed},
      {"a day's draws missed, up to the same issue the next day", dayMissed},
      {"the same, and the draw after the gap with the dice of the one before it", sameForecasts},
      {"the calendar day 20261202 missed", without(full, 175, 257)},
  };
  for (const auto& c : cases) expectEveryCellEqualsAFullReplay(c.history, c.what);
}

TEST(PlanScoreboardTest, RowsCarryTheChanceAndMarkOnlyCountsOutsideItsInterval) {
  PlanScoreboard board = builtInBoard();
  board.addHistory(makeHistory(500));
  int outside = 0;
  for (int length = 1; length <= 3; ++length) {
    for (const ScoreRow& row : board.rows(length)) {
      EXPECT_EQ(row.interval.low, chanceInterval(row.closed, row.chance).low);
      EXPECT_EQ(row.outside(), row.hits < row.interval.low || row.hits > row.interval.high);
      outside += row.outside();
    }
  }
  // With no issue missing, a one-issue plan closes on every draw.
  for (const ScoreRow& row : board.rows(1)) EXPECT_EQ(row.closed, 500);
  const std::vector<ScoreRow> rows = board.rows(3);
  EXPECT_EQ(rows[0].formula, "和值大小"_gbk);
  EXPECT_NEAR(rows[0].chance, 0.875, 1e-12);
  // Chance alone puts about one row in twenty outside; far more would mean a counting fault.
  EXPECT_LT(outside, 384 / 8);
}

TEST(PlanScoreboardTest, ClearStartsAgainAndBadDrawsCountNothing) {
  PlanScoreboard board = builtInBoard();
  const DrawHistory history = makeHistory(30);
  board.addHistory(history);
  const std::vector<ScoreRow> once = board.rows(2);
  EXPECT_FALSE(board.addDraw(DrawRecord{"20261203", "001", "", "1,2", 3}));
  EXPECT_FALSE(board.addDraw(DrawRecord{"20261203", "001", "", "1,2,3", 0}));
  // Plans are told apart by their full issues, and graded draw after draw: a draw without a
  // date, the newest draw again and an older one are refused.
  EXPECT_FALSE(board.addDraw(DrawRecord{"", "031", "", "1,2,3", 6}));
  EXPECT_FALSE(board.addDraw(DrawRecord{"20261201", "030", "", "1,2,3", 6}));
  EXPECT_FALSE(board.addDraw(DrawRecord{"20261130", "031", "", "1,2,3", 6}));
  EXPECT_EQ(board.drawCount(), 30);
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(board.rows(2)[i].closed, once[i].closed);
    EXPECT_EQ(board.rows(2)[i].hits, once[i].hits);
  }
  board.clear();
  EXPECT_EQ(board.drawCount(), 0);
  EXPECT_EQ(board.rows(2)[5].closed, 0);
  board.addHistory(history);
  const std::vector<ScoreRow> again = board.rows(2);
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(again[i].closed, once[i].closed);
    EXPECT_EQ(again[i].hits, once[i].hits);
  }
  EXPECT_TRUE(board.rows(0).empty());
  EXPECT_TRUE(board.rows(4).empty());
}

TEST(PlanScoreboardTest, ARefusedConfigurationLeavesAnEmptyBoardWithItsReason) {
  PlanScoreboard board("no block here", "x", "a b");
  EXPECT_NE(board.error(), "");
  EXPECT_EQ(board.plannerCount(), 0);
  EXPECT_FALSE(board.addDraw(DrawRecord{"20261203", "001", "", "1,2,3", 6}));
  EXPECT_TRUE(board.rows(3).empty());
}

}  // namespace
}  // namespace k3
