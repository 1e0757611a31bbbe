#pragma once
// The exact chance that a plan hits, worked out from the formula itself: every one of the
// 216 equally likely ordered draws is tested against the formula's forecasts.  Dice have no
// memory, so a plan over n issues misses only when all n draws miss.
//
// Official results list the dice in ascending order, which changes what a position or a pair
// side by side means: for such a history each of the 56 ascending results is tested once and
// counts for the 1, 3 or 6 ordered throws that give it.
#include <string>
#include <utility>
#include <vector>

namespace k3 {

class ForecastFormula;

inline constexpr int kOrderedDraws = 216;

// The order the dice of a history are listed in: as thrown, or sorted ascending as officially
// published.
enum class DiceOrder { AsThrown, Ascending };

// True when the drawn numbers are three dice in ascending order ("1,1,5", "2,3,6").
bool isAscending(const std::vector<std::string>& drawn);

// How many of the 216 ordered draws hit `forecast`, each shown to the formula in `order`.
int hitsOutOf216(const ForecastFormula& formula, const std::string& forecast, DiceOrder order = DiceOrder::AsThrown);

// How the formula's forecasts fare: for each number of hitting draws (out of 216), the share
// of forecasts with it, over the generator's seeds.  With the dice as thrown most formulas
// give one value whatever the forecast; "独胆定2码" gives two, as a repeated code covers fewer
// draws.  Sorted, a position formula gives one per set of codes.
struct ForecastHits {
  std::vector<std::pair<int, double>> shares;  // (hits out of 216, share of forecasts)
};
ForecastHits forecastHits(const ForecastFormula& formula, DiceOrder order = DiceOrder::AsThrown);

// The chance that a plan over `planLength` issues hits: one forecast stands for the whole
// plan, so for each forecast 1 - (1 - hits/216)^planLength, weighted by its share.
double planHitChance(const ForecastHits& hits, int planLength);

// The hit counts that chance alone gives 95% of the time for `plans` plans: fewer than
// `low` or more than `high` hits happen with at most 2.5% each.  Both 0 for no plans.
struct ChanceInterval {
  int low = 0;
  int high = 0;
  bool contains(int hits) const { return hits >= low && hits <= high; }
};
ChanceInterval chanceInterval(int plans, double chance);

}  // namespace k3
