#pragma once
// Every planner's record against chance: each planner with each formula at plan lengths 1 to
// 3, replayed through the same plan engine the program uses, counting the plans that closed
// and those that hit.  Draws are added one at a time, oldest first, so that a new draw costs
// one step of each replay, not a replay of the history.  The chances are those of the order
// the history lists its dice in: sorted ascending when every draw is, as thrown otherwise.
//
// A row's chance is the mean exact chance of the plans it closed.  With the dice as thrown
// every forecast of a formula hits equally often but for 独胆定2码's repeated code; sorted, a
// position formula's codes do not (个位 is the largest die), and a planner's forecasts are
// one fixed sample of them, so each row is set against the plans it actually made.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DrawRecord.h"
#include "plan/ExactChance.h"

namespace k3 {

class FormulaNameDispatch;
class PlanManager;

inline constexpr int kMaxPlanLength = 3;

struct ScoreRow {
  std::string planner;  // GBK
  std::string formula;  // GBK
  int closed = 0;       // plans that ended in a hit or a miss
  int hits = 0;
  double chance = 0.0;  // the exact chance that one of these plans hits, on average
  ChanceInterval interval;
  double hitRate() const { return closed > 0 ? static_cast<double>(hits) / closed : 0.0; }
  bool outside() const { return closed > 0 && !interval.contains(hits); }
};

// The row's figures as the page and k3plan print them: "87.4%", "-" for no plans, and the
// interval as "83.3%-91.1%".
std::string percentText(double share);
std::string hitRateText(const ScoreRow& row);
std::string intervalText(const ScoreRow& row);

// One line, UTF-8, saying which order of the dice the chances assume and why, for a history
// of `draws` draws of which `ascendingDraws` list their dice ascending.
std::string diceOrderText(int draws, int ascendingDraws);

class PlanScoreboard {
 public:
  // The planners (names separated by spaces) and formulas as the program builds them.  On a
  // configuration the engine refuses, `error` says so and the board stays empty.
  PlanScoreboard(const std::string& plannerConfiguration, const std::string& formulaList,
                 const std::string& plannerNames);
  ~PlanScoreboard();
  PlanScoreboard(PlanScoreboard&&) noexcept;
  PlanScoreboard& operator=(PlanScoreboard&&) noexcept;

  const std::string& error() const { return error_; }

  // Forgets every draw and count.
  void clear();
  // One draw, oldest first.  False (and nothing counted) for a draw that is not three dice,
  // that has no date prefix or that is not newer than the last one counted.
  bool addDraw(const DrawRecord& draw);
  // A history, newest first, as the program holds it.
  void addHistory(const DrawHistory& newestFirst);

  int drawCount() const { return draws_; }
  // Draws counted whose dice are listed in ascending order.
  int ascendingDrawCount() const { return ascendingDraws_; }
  // Ascending when there are draws and every one lists its dice ascending; a history that
  // mixes both orders is scored as drawn, over the 216 ordered draws.
  DiceOrder diceOrder() const;
  int plannerCount() const { return static_cast<int>(planners_.size()); }
  int formulaCount() const;
  // The chance of a formula's plans over `planLength` issues for the board's order, over
  // all the forecasts the formula can make: what the README's table lists.
  double formulaChance(int formula, int planLength) const;
  // One row per planner and formula, planners in their order and formulas within each.
  std::vector<ScoreRow> rows(int planLength) const;
  // One row per formula, every planner's plans together (the planner left empty): the
  // planners only differ by their seeds, so their sum shows the formula's chance most closely.
  std::vector<ScoreRow> pooledRows(int planLength) const;

 private:
  struct Replay;
  void build(const std::string& plannerConfiguration, const std::string& formulaList);
  const std::array<int, 2>& hitsOf(std::size_t formula, const ForecastFormula& rule, const std::string& forecast);

  std::unique_ptr<FormulaNameDispatch> dispatch_;
  std::vector<std::string> planners_;
  std::vector<ForecastHits> forecastHits_;           // per formula, dice as thrown
  std::vector<ForecastHits> ascendingForecastHits_;  // per formula, dice sorted ascending
  // Per formula: the draws of 216 each forecast hits, as thrown and sorted.
  std::vector<std::map<std::string, std::array<int, 2>>> hitsOfForecast_;
  std::vector<Replay> replays_;  // planner-major, then plan length 1..3
  int draws_ = 0;
  int ascendingDraws_ = 0;
  std::optional<std::int64_t> newestOrdinal_;  // of the last draw counted
  std::string error_;
};

}  // namespace k3
