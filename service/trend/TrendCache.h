#pragma once
// Keeps the trend statistics up to date with the store.  The writer hands it the stored
// history on every change: draws added after the ones it has counted cost one step of each
// plan replay; any other change (an import, a corrected result) counts everything again.
// Requests only ever read the statistics it made.
#include <memory>
#include <vector>

#include "plan/PlanScoreboard.h"
#include "service/draws/Draw.h"
#include "service/trend/TrendStats.h"

namespace k3::drawd {

class TrendCache {
 public:
  TrendCache();

  // The whole stored history, oldest first.
  void update(const std::vector<Draw>& oldestFirst);
  std::shared_ptr<const TrendStats> stats() const { return stats_; }

 private:
  void restart();
  void count(const Draw& draw);

  k3::PlanScoreboard board_;
  std::vector<Draw> counted_;  // what the board and the face counts have seen, oldest first
  std::array<long, 7> faceCounts_{};
  std::shared_ptr<const TrendStats> stats_;
};

// The draw as the plan engine takes it.
k3::DrawRecord drawRecordOf(const Draw& draw);

}  // namespace k3::drawd
