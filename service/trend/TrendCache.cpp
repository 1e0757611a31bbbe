/*
 * Keeps a plan scoreboard and die-face tallies in step with the stored history, and publishes a
 * new TrendStats after every change. update checks whether the history only grew past counted_. If
 * so it counts the new draws; otherwise it clears everything through restart and counts from the
 * first draw. Either way it copies the results into a fresh shared TrendStats that replaces
 * stats_.
 */
#include "service/trend/TrendCache.h"

#include <algorithm>

#include "settings/AppInfo.h"

namespace k3::drawd {
namespace {

k3::PlanScoreboard builtInScoreboard() {
  const k3::AppInfo info = k3::AppInfo::builtIn();
  return k3::PlanScoreboard(info.plannerConfiguration, info.formulaList, info.plannerNames);
}

}  // namespace

k3::DrawRecord drawRecordOf(const Draw& draw) {
  return k3::DrawRecord{draw.prefix, draw.issueText(), draw.drawTime, draw.numbersText(), draw.sum()};
}

// Running update on an empty history publishes empty statistics, so stats() is non-null from
// construction on.
TrendCache::TrendCache() : board_(builtInScoreboard()) { update({}); }

void TrendCache::restart() {
  board_.clear();
  counted_.clear();
  faceCounts_ = {};
}

void TrendCache::count(const Draw& draw) {
  board_.addDraw(drawRecordOf(draw));
  // Clamping keeps the index inside the seven-entry array whatever a die holds.
  for (int die : draw.dice) ++faceCounts_[static_cast<std::size_t>(std::clamp(die, 0, 6))];
  counted_.push_back(draw);
}

void TrendCache::update(const std::vector<Draw>& oldestFirst) {
  // True when counted_ is a prefix of the new history. With 5 counted and 7 given whose first 5
  // match, only the last 2 are counted.
  const bool appended =
      counted_.size() <= oldestFirst.size() && std::equal(counted_.begin(), counted_.end(), oldestFirst.begin());
  // An unchanged history keeps the published statistics; the stats_ check lets the first call
  // publish even an empty history.
  if (stats_ && appended && counted_.size() == oldestFirst.size()) return;
  if (!appended) restart();
  for (std::size_t i = counted_.size(); i < oldestFirst.size(); ++i) count(oldestFirst[i]);

  auto stats = std::make_shared<TrendStats>();
  // Every field is rebuilt from the board and tallies, so a restart and an extension publish the
  // same shape of result.
  stats->storedDraws = static_cast<int>(counted_.size());
  stats->faceCounts = faceCounts_;
  if (!counted_.empty()) {
    stats->firstDraw = counted_.front().prefix + "-" + counted_.front().issueText();
    stats->lastDraw = counted_.back().prefix + "-" + counted_.back().issueText();
  }
  stats->diceOrder = k3::diceOrderText(board_.drawCount(), board_.ascendingDrawCount());
  for (int length = 1; length <= k3::kMaxPlanLength; ++length) {
    stats->scoreboard[static_cast<std::size_t>(length - 1)] = board_.rows(length);
    stats->pooled[static_cast<std::size_t>(length - 1)] = board_.pooledRows(length);
  }
  stats->scoreboardError = board_.error();
  stats_ = std::move(stats);
}

}  // namespace k3::drawd
