#include "plan/PlanScoreboard.h"

#include <algorithm>
#include <cstdio>

#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/IssueOrder.h"
#include "plan/PlanManager.h"
#include "platform/MessageBoxes.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

// Building the plans reports refusals as message boxes; here they become the board's error.
class CollectedMessages : public MessageBoxes {
 public:
  MessageAnswer show(const std::string& text, MessageButtons, MessageIcon) override {
    if (!text_.empty()) text_ += "; ";
    text_ += text;
    return MessageAnswer::Ok;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::string percentText(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

std::string hitRateText(const ScoreRow& row) { return row.closed > 0 ? percentText(row.hitRate()) : "-"; }

std::string intervalText(const ScoreRow& row) {
  if (row.closed == 0) return "-";
  return percentText(static_cast<double>(row.interval.low) / row.closed) + "-" +
         percentText(static_cast<double>(row.interval.high) / row.closed);
}

struct PlanScoreboard::Replay {
  PlanManager plans;
  std::vector<int> closed;  // per formula
  std::vector<int> hits;
};

PlanScoreboard::PlanScoreboard(const std::string& plannerConfiguration, const std::string& formulaList,
                               const std::string& plannerNames)
    : dispatch_(std::make_unique<FormulaNameDispatch>()) {
  for (const std::string& name : gbkSplit(plannerNames, " "))
    if (!name.empty()) planners_.push_back(name);
  build(plannerConfiguration, formulaList);
}

PlanScoreboard::~PlanScoreboard() = default;
PlanScoreboard::PlanScoreboard(PlanScoreboard&&) noexcept = default;
PlanScoreboard& PlanScoreboard::operator=(PlanScoreboard&&) noexcept = default;

void PlanScoreboard::build(const std::string& plannerConfiguration, const std::string& formulaList) {
  PlanManager model(*dispatch_);
  CollectedMessages messages;
  if (!buildPlans(model, messages, plannerConfiguration, formulaList, true) || model.getSlotCount() == 0) {
    error_ = messages.text().empty() ? std::string("no formula could be built") : messages.text();
    planners_.clear();
    return;
  }
  // Only the newest plans are looked at, and keeping every miss lets each closed plan be
  // seen; neither changes a forecast, which depends on the draw that opened the plan alone.
  model.setWipeAfterMisses(0);
  model.setMaxEntries(4);
  for (const PlanSlot& slot : model.slots()) forecastHits_.push_back(forecastHits(*slot.formula));
  for (const std::string& planner : planners_) {
    for (int length = 1; length <= kMaxPlanLength; ++length) {
      const std::size_t formulas = model.slots().size();
      Replay replay{model, std::vector<int>(formulas), std::vector<int>(formulas)};
      replay.plans.setPlanner(planner);
      replay.plans.setPlanLength(length, "", false);
      replays_.push_back(std::move(replay));
    }
  }
}

int PlanScoreboard::formulaCount() const { return static_cast<int>(forecastHits_.size()); }

void PlanScoreboard::clear() {
  for (Replay& replay : replays_) {
    replay.plans.clearEntries();
    std::fill(replay.closed.begin(), replay.closed.end(), 0);
    std::fill(replay.hits.begin(), replay.hits.end(), 0);
  }
  draws_ = 0;
  newestOrdinal_.reset();
}

bool PlanScoreboard::addDraw(const DrawRecord& draw) {
  DrawnNumbers parts;
  if (!PlanManager::splitNumbers(draw.numbers, parts) || draw.drawValue == 0) return false;
  if (replays_.empty()) return false;
  // A plan is known by the full issue of the draw that closed it, so every draw needs its date.
  const std::optional<std::int64_t> ordinal = issueOrdinal(draw.issuePrefix, draw.issue);
  if (!ordinal || (newestOrdinal_ && *ordinal <= *newestOrdinal_)) return false;
  for (Replay& replay : replays_) {
    replay.plans.addDraw(draw.issuePrefix, draw.issue, draw.numbers, draw.drawValue);
    const auto& slots = replay.plans.slots();
    for (std::size_t f = 0; f < slots.size(); ++f) {
      // A draw closes at most one plan of a slot, the open one or the first one it opens, and
      // the engine keeps the newest plans: the plan this draw closed is among them.
      for (const PlanEntry& entry : slots[f].entries) {
        if (entry.closedOrdinal != *ordinal) continue;
        ++replay.closed[f];
        replay.hits[f] += entry.status == kHit;
      }
    }
  }
  newestOrdinal_ = ordinal;
  ++draws_;
  return true;
}

void PlanScoreboard::addHistory(const DrawHistory& newestFirst) {
  for (auto draw = newestFirst.rbegin(); draw != newestFirst.rend(); ++draw) addDraw(*draw);
}

std::vector<ScoreRow> PlanScoreboard::rows(int planLength) const {
  std::vector<ScoreRow> rows;
  if (planLength < 1 || planLength > kMaxPlanLength) return rows;
  for (std::size_t p = 0; p < planners_.size(); ++p) {
    const Replay& replay = replays_[p * kMaxPlanLength + static_cast<std::size_t>(planLength - 1)];
    const auto& slots = replay.plans.slots();
    for (std::size_t f = 0; f < slots.size(); ++f) {
      ScoreRow row;
      row.planner = planners_[p];
      row.formula = slots[f].name;
      row.closed = replay.closed[f];
      row.hits = replay.hits[f];
      row.chance = planHitChance(forecastHits_[f], planLength);
      row.interval = chanceInterval(row.closed, row.chance);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace k3
