#pragma once
// Every planner's record against chance: each planner with each formula at plan lengths 1 to
// 3, replayed through the same plan engine the program uses, counting the plans that closed
// and those that hit.  Draws are added one at a time, oldest first, so that a new draw costs
// one step of each replay, not a replay of the history.
#include <cstdint>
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
  double chance = 0.0;  // the exact chance that one plan hits
  ChanceInterval interval;
  double hitRate() const { return closed > 0 ? static_cast<double>(hits) / closed : 0.0; }
  bool outside() const { return closed > 0 && !interval.contains(hits); }
};

// The row's figures as the page and k3plan print them: "87.4%", "-" for no plans, and the
// interval as "83.3%-91.1%".
std::string percentText(double share);
std::string hitRateText(const ScoreRow& row);
std::string intervalText(const ScoreRow& row);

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
  int plannerCount() const { return static_cast<int>(planners_.size()); }
  int formulaCount() const;
  // One row per planner and formula, planners in their order and formulas within each.
  std::vector<ScoreRow> rows(int planLength) const;

 private:
  struct Replay;
  void build(const std::string& plannerConfiguration, const std::string& formulaList);

  std::unique_ptr<FormulaNameDispatch> dispatch_;
  std::vector<std::string> planners_;
  std::vector<ForecastHits> forecastHits_;  // per formula
  std::vector<Replay> replays_;             // planner-major, then plan length 1..3
  int draws_ = 0;
  std::optional<std::int64_t> newestOrdinal_;  // of the last draw counted
  std::string error_;
};

}  // namespace k3
