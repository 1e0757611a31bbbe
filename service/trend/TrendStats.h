#pragma once
// What the trend page shows beyond the recent draws, counted over the whole stored history:
// how often each face came up and every planner's record against chance.
#include <array>
#include <string>
#include <vector>

#include "plan/PlanScoreboard.h"

namespace k3::drawd {

struct TrendStats {
  int storedDraws = 0;
  std::array<long, 7> faceCounts{};  // [1] .. [6]
  std::string firstDraw;             // "20261211-001": the oldest counted draw
  std::string lastDraw;
  std::string diceOrder;  // which order of the dice the chances assume, and why
  std::array<std::vector<k3::ScoreRow>, k3::kMaxPlanLength> scoreboard;  // [planLength - 1]
  std::array<std::vector<k3::ScoreRow>, k3::kMaxPlanLength> pooled;      // per formula, every planner
  std::string scoreboardError;                                           // the engine refused its configuration
};

}  // namespace k3::drawd
