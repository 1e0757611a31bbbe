#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"
#include "plan/PlanScoreboard.h"
#include "settings/AppInfo.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

// `count` draws of fair dice, 82 a day from issue `firstIssue` on, newest first as the
// program holds them; `sorted` lists each draw's dice ascending, as results are published.
DrawHistory makeHistory(int count, int firstIssue = 1, bool sorted = false, unsigned seed = 8203) {
  std::mt19937 dice(seed);
  std::uniform_int_distribution<int> face(1, 6);
  DrawHistory history;
  for (int n = firstIssue - 1; n < firstIssue - 1 + count; ++n) {
    std::array<int, 3> thrown{face(dice), face(dice), face(dice)};
    if (sorted) std::sort(thrown.begin(), thrown.end());
    const auto [a, b, c] = thrown;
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
  // Each row's chance is that of the forecasts its planner made: the formula's own wherever
  // every forecast hits as often, near it for 独胆定2码, whose repeated code covers fewer draws.
  for (std::size_t f = 0; f < 16; ++f) {
    const double formula = board.formulaChance(static_cast<int>(f), 3);
    for (std::size_t p = 0; p < 8; ++p) {
      const ScoreRow& row = rows[p * 16 + f];
      EXPECT_NEAR(row.chance, formula, row.formula == "独胆定2码"_gbk ? 0.02 : 1e-12) << p << " " << f;
    }
  }
  // Chance alone puts about one row in twenty outside; far more would mean a counting fault.
  EXPECT_LT(outside, 384 / 8);
}

TEST(PlanScoreboardTest, FairDiceAsThrownAndSortedMarkNoMoreRowsThanChanceAllows) {
  // Each row falls outside its 95% range by luck at most one time in twenty: about 6 of 128.
  // Rows share the draws, so they are not independent; 16 of 128 (12.5%) is still far above
  // what luck gives (over four standard deviations for independent rows), while chances taken
  // for the wrong order mark half the rows.
  constexpr int kMostMarked = 16;
  for (const bool sorted : {false, true}) {
    PlanScoreboard board = builtInBoard();
    board.addHistory(makeHistory(5000, 1, sorted, 20261213));
    EXPECT_EQ(board.diceOrder(), sorted ? DiceOrder::Ascending : DiceOrder::AsThrown);
    for (int length = 1; length <= 3; ++length) {
      const std::vector<ScoreRow> rows = board.rows(length);
      ASSERT_EQ(rows.size(), 128u);
      const auto marked = std::count_if(rows.begin(), rows.end(), [](const ScoreRow& row) { return row.outside(); });
      EXPECT_LE(marked, kMostMarked) << (sorted ? "sorted" : "as thrown") << ", plans over " << length;
      const std::vector<ScoreRow> pooled = board.pooledRows(length);
      const auto pooledMarked =
          std::count_if(pooled.begin(), pooled.end(), [](const ScoreRow& row) { return row.outside(); });
      // 16 pooled lines: one marked by luck is already rare, three would mean a wrong chance.
      EXPECT_LE(pooledMarked, 2) << (sorted ? "sorted" : "as thrown") << ", plans over " << length;
      std::printf("%s, plans over %d issues: %d of 128 rows marked, %d of 16 pooled lines\n",
                  sorted ? "sorted" : "as thrown", length, static_cast<int>(marked), static_cast<int>(pooledMarked));
    }
  }
}

TEST(PlanScoreboardTest, TheOrderIsAscendingOnlyWhenEveryDrawIs) {
  PlanScoreboard board = builtInBoard();
  EXPECT_EQ(board.diceOrder(), DiceOrder::AsThrown);  // nothing to tell by
  const DrawHistory sorted = makeHistory(200, 1, true);
  board.addHistory(sorted);
  EXPECT_EQ(board.diceOrder(), DiceOrder::Ascending);
  EXPECT_EQ(board.ascendingDrawCount(), 200);
  const auto chanceOf = [](const std::vector<ScoreRow>& rows, const std::string& formula) {
    return std::find_if(rows.begin(), rows.end(), [&](const ScoreRow& row) { return row.formula == formula; })->chance;
  };
  EXPECT_NEAR(chanceOf(board.rows(1), "二同号复选"_gbk), 16.0 / 216, 1e-12);
  // One draw out of order: the history mixes both, and is scored as drawn.
  EXPECT_TRUE(board.addDraw(DrawRecord{"20261204", "001", "", "5,1,3", 9}));
  EXPECT_EQ(board.diceOrder(), DiceOrder::AsThrown);
  EXPECT_EQ(board.ascendingDrawCount(), 200);
  EXPECT_NEAR(chanceOf(board.rows(1), "二同号复选"_gbk), 11.0 / 216, 1e-12);
  board.clear();
  board.addHistory(sorted);
  EXPECT_EQ(board.diceOrder(), DiceOrder::Ascending);
}

TEST(PlanScoreboardTest, PooledRowsSumEveryPlannerOfAFormula) {
  PlanScoreboard board = builtInBoard();
  board.addHistory(makeHistory(500));
  for (int length = 1; length <= 3; ++length) {
    const std::vector<ScoreRow> rows = board.rows(length);
    const std::vector<ScoreRow> pooled = board.pooledRows(length);
    ASSERT_EQ(pooled.size(), 16u);
    for (std::size_t f = 0; f < pooled.size(); ++f) {
      int closed = 0, hits = 0;
      double expectedHits = 0.0;
      for (std::size_t p = 0; p < 8; ++p) {
        closed += rows[p * 16 + f].closed;
        hits += rows[p * 16 + f].hits;
        expectedHits += rows[p * 16 + f].chance * rows[p * 16 + f].closed;
      }
      EXPECT_EQ(pooled[f].formula, rows[f].formula);
      EXPECT_EQ(pooled[f].planner, "");
      EXPECT_EQ(pooled[f].closed, closed);
      EXPECT_EQ(pooled[f].hits, hits);
      // The mean chance of every plan counted, and near the formula's.
      EXPECT_NEAR(pooled[f].chance, expectedHits / closed, 1e-12);
      EXPECT_NEAR(pooled[f].chance, board.formulaChance(static_cast<int>(f), length), 0.01);
      // The planners' plans are linked through the draws: the range is as wide, in rate, as
      // one planner's, never the narrow one of eight independent counts.
      const ChanceInterval one = chanceInterval((closed + 4) / 8, pooled[f].chance);
      const double scale = static_cast<double>(closed) / ((closed + 4) / 8);
      EXPECT_LE(pooled[f].interval.low, one.low * scale);
      EXPECT_GT(pooled[f].interval.low, one.low * scale - 1);
      EXPECT_GE(pooled[f].interval.high, one.high * scale);
      EXPECT_LT(pooled[f].interval.high, one.high * scale + 1);
      EXPECT_LT(pooled[f].interval.low, chanceInterval(closed, pooled[f].chance).low);
    }
  }
  EXPECT_TRUE(board.pooledRows(4).empty());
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
