#include "plan/ExactChance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "plan/ForecastFormula.h"

namespace k3 {
namespace {

// Forecasts come from a seeded generator.  A first sample of seeds spread over its range
// shows whether every forecast hits equally often; when not, the shares of the kinds of
// forecast come from seeds evenly spaced over the whole 32-bit range, fine enough to give
// the chance to a hundredth of a percent.
constexpr std::uint32_t kFirstSeeds = 7776;
constexpr std::uint32_t kFirstSeedStep = 0x9E3779B1u;
constexpr int kFineSeedShift = 14;  // 2^18 seeds

std::map<int, std::uint32_t> forecastsByHits(const ForecastFormula& formula, DiceOrder order, std::uint32_t seeds,
                                             std::uint32_t step) {
  std::map<std::string, int> hitsOfForecast;
  std::map<int, std::uint32_t> forecastsWithHits;
  for (std::uint32_t i = 0; i < seeds; ++i) {
    const std::string forecast = formula.取下期预测(static_cast<std::int32_t>(i * step));
    auto found = hitsOfForecast.find(forecast);
    if (found == hitsOfForecast.end())
      found = hitsOfForecast.emplace(forecast, hitsOutOf216(formula, forecast, order)).first;
    ++forecastsWithHits[found->second];
  }
  return forecastsWithHits;
}

}  // namespace

bool isAscending(const std::vector<std::string>& drawn) {
  if (drawn.size() != 3) return false;
  for (std::size_t i = 1; i < drawn.size(); ++i)
    if (drawnValue(drawn, static_cast<int>(i)) > drawnValue(drawn, static_cast<int>(i) + 1)) return false;
  return true;
}

int hitsOutOf216(const ForecastFormula& formula, const std::string& forecast, DiceOrder order) {
  static const std::string kFaces[] = {"", "1", "2", "3", "4", "5", "6"};
  const bool ascending = order == DiceOrder::Ascending;
  int hits = 0;
  DrawnNumbers drawn(3);
  for (int a = 1; a <= 6; ++a) {
    for (int b = ascending ? a : 1; b <= 6; ++b) {
      for (int c = ascending ? b : 1; c <= 6; ++c) {
        drawn[0] = kFaces[a];
        drawn[1] = kFaces[b];
        drawn[2] = kFaces[c];
        // The ordered throws that sort to this result: 6 for three faces, 3 for a pair, 1 for a triple.
        const int throws = !ascending ? 1 : a == c ? 1 : (a == b || b == c) ? 3 : 6;
        if (formula.验证预测(drawn, forecast)) hits += throws;
      }
    }
  }
  return hits;
}

ForecastHits forecastHits(const ForecastFormula& formula, DiceOrder order) {
  std::uint32_t seeds = kFirstSeeds;
  std::map<int, std::uint32_t> forecastsWithHits = forecastsByHits(formula, order, seeds, kFirstSeedStep);
  if (forecastsWithHits.size() > 1) {
    seeds = 1u << (32 - kFineSeedShift);
    forecastsWithHits = forecastsByHits(formula, order, seeds, 1u << kFineSeedShift);
  }
  ForecastHits result;
  for (const auto& [hits, count] : forecastsWithHits)
    result.shares.emplace_back(hits, static_cast<double>(count) / seeds);
  return result;
}

double planHitChance(const ForecastHits& hits, int planLength) {
  double chance = 0.0;
  for (const auto& [hitDraws, share] : hits.shares)
    chance += share * (1.0 - std::pow(1.0 - static_cast<double>(hitDraws) / kOrderedDraws, planLength));
  return chance;
}

ChanceInterval chanceInterval(int plans, double chance) {
  if (plans <= 0) return {};
  if (chance <= 0.0) return {0, 0};
  if (chance >= 1.0) return {plans, plans};
  // The binomial probabilities, from the most likely count outwards by the ratio of
  // neighbours, until they are too small to move a 2.5% tail: a few thousand steps at most,
  // since the page recounts every row after each draw.
  constexpr double kNegligible = 1e-30;
  const double n = plans, odds = chance / (1.0 - chance);
  const int mode = std::min(plans, static_cast<int>(std::floor((n + 1) * chance)));
  const double atMode = std::exp(std::lgamma(n + 1) - std::lgamma(mode + 1.0) - std::lgamma(n - mode + 1) +
                                 mode * std::log(chance) + (n - mode) * std::log1p(-chance));
  std::vector<double> down{atMode};  // mode, mode - 1, ...
  for (int k = mode; k > 0 && down.back() > kNegligible; --k) down.push_back(down.back() * k / ((n - k + 1) * odds));
  std::vector<double> up{atMode};  // mode, mode + 1, ...
  for (int k = mode; k < plans && up.back() > kNegligible; ++k) up.push_back(up.back() * (n - k) * odds / (k + 1));
  const int from = mode - static_cast<int>(down.size()) + 1, to = mode + static_cast<int>(up.size()) - 1;
  const auto probability = [&](int k) {
    return k <= mode ? down[static_cast<std::size_t>(mode - k)] : up[static_cast<std::size_t>(k - mode)];
  };
  constexpr double kTail = 0.025;
  ChanceInterval interval{from, to};
  double below = 0.0;
  while (interval.low < to && below + probability(interval.low) <= kTail) below += probability(interval.low++);
  double above = 0.0;
  while (interval.high > interval.low && above + probability(interval.high) <= kTail)
    above += probability(interval.high--);
  return interval;
}

}  // namespace k3
