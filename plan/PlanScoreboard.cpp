#include "plan/PlanScoreboard.h"

#include <algorithm>
#include <cmath>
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

std::string diceOrderText(int draws, int ascendingDraws) {
  if (draws <= 0) return "骰子顺序：还没有开奖，理论概率按开出的顺序（216种有序结果）计算";
  if (ascendingDraws == draws) {
    return "骰子顺序：全部 " + std::to_string(draws) +
           " 期开奖号码都从小到大排列（与官方公布的一样），理论概率按排序后的56种结果计算，"
           "每种按216种掷法中得出它的1、3或6种加权";
  }
  return "骰子顺序：" + std::to_string(draws) + " 期中有 " + std::to_string(draws - ascendingDraws) +
         " 期不是从小到大排列，按开出的顺序计分（两种顺序混在一起时也一样），理论概率按216种有序结果计算";
}

struct PlanScoreboard::Replay {
  PlanManager plans;
  std::vector<int> closed;  // per formula
  std::vector<int> hits;
  std::vector<std::array<double, 2>> expectedHits;  // the sum of the closed plans' chances, as thrown and sorted
};

namespace {

constexpr std::size_t kAsThrown = 0, kAscending = 1;

std::size_t orderIndex(DiceOrder order) { return order == DiceOrder::Ascending ? kAscending : kAsThrown; }

double planChance(int hitsOutOf216, int planLength) {
  return 1.0 - std::pow(1.0 - static_cast<double>(hitsOutOf216) / kOrderedDraws, planLength);
}

}  // namespace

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
  for (const PlanSlot& slot : model.slots()) {
    forecastHits_.push_back(forecastHits(*slot.formula, DiceOrder::AsThrown));
    ascendingForecastHits_.push_back(forecastHits(*slot.formula, DiceOrder::Ascending));
  }
  hitsOfForecast_.resize(model.slots().size());
  for (const std::string& planner : planners_) {
    for (int length = 1; length <= kMaxPlanLength; ++length) {
      const std::size_t formulas = model.slots().size();
      Replay replay{model, std::vector<int>(formulas), std::vector<int>(formulas),
                    std::vector<std::array<double, 2>>(formulas)};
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
    std::fill(replay.expectedHits.begin(), replay.expectedHits.end(), std::array<double, 2>{});
  }
  draws_ = 0;
  ascendingDraws_ = 0;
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
        // A window whose draws went missing closes as a miss after fewer draws than its
        // length: rare enough that the whole length stands for it.
        const std::array<int, 2>& forecastHits = hitsOf(f, *slots[f].formula, entry.forecast);
        const int length = slots[f].planLength;
        replay.expectedHits[f][kAsThrown] += planChance(forecastHits[kAsThrown], length);
        replay.expectedHits[f][kAscending] += planChance(forecastHits[kAscending], length);
      }
    }
  }
  newestOrdinal_ = ordinal;
  ++draws_;
  ascendingDraws_ += isAscending(parts);
  return true;
}

void PlanScoreboard::addHistory(const DrawHistory& newestFirst) {
  for (auto draw = newestFirst.rbegin(); draw != newestFirst.rend(); ++draw) addDraw(*draw);
}

const std::array<int, 2>& PlanScoreboard::hitsOf(std::size_t formula, const ForecastFormula& rule,
                                                 const std::string& forecast) {
  auto& known = hitsOfForecast_[formula];
  auto found = known.find(forecast);
  if (found == known.end()) {
    found = known
                .emplace(forecast, std::array<int, 2>{hitsOutOf216(rule, forecast, DiceOrder::AsThrown),
                                                      hitsOutOf216(rule, forecast, DiceOrder::Ascending)})
                .first;
  }
  return found->second;
}

double PlanScoreboard::formulaChance(int formula, int planLength) const {
  if (formula < 0 || formula >= formulaCount()) return 0.0;
  const auto& hits = diceOrder() == DiceOrder::Ascending ? ascendingForecastHits_ : forecastHits_;
  return planHitChance(hits[static_cast<std::size_t>(formula)], planLength);
}

DiceOrder PlanScoreboard::diceOrder() const {
  return draws_ > 0 && ascendingDraws_ == draws_ ? DiceOrder::Ascending : DiceOrder::AsThrown;
}

std::vector<ScoreRow> PlanScoreboard::rows(int planLength) const {
  std::vector<ScoreRow> rows;
  if (planLength < 1 || planLength > kMaxPlanLength) return rows;
  const std::size_t order = orderIndex(diceOrder());
  for (std::size_t p = 0; p < planners_.size(); ++p) {
    const Replay& replay = replays_[p * kMaxPlanLength + static_cast<std::size_t>(planLength - 1)];
    const auto& slots = replay.plans.slots();
    for (std::size_t f = 0; f < slots.size(); ++f) {
      ScoreRow row;
      row.planner = planners_[p];
      row.formula = slots[f].name;
      row.closed = replay.closed[f];
      row.hits = replay.hits[f];
      row.chance =
          row.closed > 0 ? replay.expectedHits[f][order] / row.closed : formulaChance(static_cast<int>(f), planLength);
      row.interval = chanceInterval(row.closed, row.chance);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<ScoreRow> PlanScoreboard::pooledRows(int planLength) const {
  std::vector<ScoreRow> pooled;
  std::vector<int> planners;  // per formula
  for (const ScoreRow& row : rows(planLength)) {
    auto same = std::find_if(pooled.begin(), pooled.end(), [&](const ScoreRow& p) { return p.formula == row.formula; });
    if (same == pooled.end()) {
      pooled.push_back(ScoreRow{"", row.formula, 0, 0, 0.0, {}});
      planners.push_back(0);
      same = pooled.end() - 1;
    }
    same->closed += row.closed;
    same->hits += row.hits;
    same->chance += row.closed > 0 ? row.chance * row.closed : 0.0;  // the planners' expected hits
    ++planners[static_cast<std::size_t>(same - pooled.begin())];
  }
  for (std::size_t f = 0; f < pooled.size(); ++f) {
    ScoreRow& row = pooled[f];
    row.chance = row.closed > 0 ? row.chance / row.closed : formulaChance(static_cast<int>(f), planLength);
    // The planners' forecasts for a draw come from seeds that differ by a constant, so their
    // plans are linked, not independent: the range is the one chance gives a single planner's
    // count of plans (what full dependence would give), stretched to the pooled count.
    if (row.closed == 0) continue;
    const int each = std::max(1, (row.closed + planners[f] / 2) / planners[f]);
    const ChanceInterval single = chanceInterval(each, row.chance);
    const double scale = static_cast<double>(row.closed) / each;
    row.interval.low = std::max(0, static_cast<int>(std::floor(single.low * scale)));
    row.interval.high = std::min(row.closed, static_cast<int>(std::ceil(single.high * scale)));
  }
  return pooled;
}

}  // namespace k3
