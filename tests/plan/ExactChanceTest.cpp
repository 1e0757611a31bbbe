#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <memory>

#include "plan/ExactChance.h"
#include "plan/ForecastFormula.h"
#include "plan/FormulaNameDispatch.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

struct ClosedForm {
  const char* planType;  // UTF-8
  // Per-draw chances of the forecast kinds the formula makes, with their shares.
  std::vector<std::pair<double, double>> kinds;
  double tolerance = 1e-12;
};

double closedPlanChance(const ClosedForm& form, int length) {
  double chance = 0.0;
  for (const auto& [perDraw, share] : form.kinds) chance += share * (1.0 - std::pow(1.0 - perDraw, length));
  return chance;
}

TEST(ExactChanceTest, EveryFormulaAndLengthAgreesWithItsClosedForm) {
  const ClosedForm forms[] = {
      {"和值大小", {{108.0 / 216, 1.0}}},
      {"和值单双", {{108.0 / 216, 1.0}}},
      // At least one die shows the code: 1 - (5/6)^3.
      {"独胆定1码", {{91.0 / 216, 1.0}}},
      // Two codes drawn with repeats: two different ones five times in six (1 - (4/6)^3),
      // else one.  The generator's dice are fair to within 0.01%, hence the tolerance.
      {"独胆定2码", {{152.0 / 216, 5.0 / 6}, {91.0 / 216, 1.0 / 6}}, 0.0005},
      {"个位定2码", {{2.0 / 6, 1.0}}},
      {"十位定3码", {{3.0 / 6, 1.0}}},
      {"百位定4码", {{4.0 / 6, 1.0}}},
      // Any three of four faces, in any order: 4 sets x 6 orders.
      {"三不同号通选", {{24.0 / 216, 1.0}}},
      // At least two of four faces: all but 8 draws with none and 4 x 19 with exactly one.
      {"二不同号", {{132.0 / 216, 1.0}}},
      // The pair side by side in draw order: 6 + 6 - 1 draws.
      {"二同号复选", {{11.0 / 216, 1.0}}},
  };
  const FormulaNameDispatch dispatch;
  for (const ClosedForm& form : forms) {
    const std::string planType = utf8ToGbk(form.planType);
    const std::unique_ptr<ForecastFormula> formula = dispatch.create(planType, planType);
    ASSERT_NE(formula, nullptr) << form.planType;
    const ForecastHits hits = forecastHits(*formula);
    for (int length = 1; length <= 3; ++length) {
      EXPECT_NEAR(planHitChance(hits, length), closedPlanChance(form, length), form.tolerance)
          << form.planType << " over " << length;
    }
  }
}

TEST(ExactChanceTest, HitsOutOf216CountsOrderedDraws) {
  const FormulaNameDispatch dispatch;
  const auto sameNumber = dispatch.create("二同号复选"_gbk, "x");
  EXPECT_EQ(hitsOutOf216(*sameNumber, "66"), 11);
  const auto units = dispatch.create("个位定2码"_gbk, "x");
  EXPECT_EQ(hitsOutOf216(*units, "1,2"), 72);
  EXPECT_EQ(hitsOutOf216(*units, ""), 0);
}

// Ordered throws, out of 216, whose sorted die at `position` (1 smallest .. 3 largest) is `face`:
// the order statistics of three fair dice.
int sortedPositionThrows(int position, int face) {
  const auto atMost = [position](int k) {  // throws whose sorted die at `position` is at most k
    const int below = k, above = 6 - k;    // faces at most k, and above it
    // At least 4 - position dice at most k.
    const int need = 4 - position;
    int throws = 0;
    if (need <= 3) throws += below * below * below;
    if (need <= 2) throws += 3 * below * below * above;
    if (need <= 1) throws += 3 * below * above * above;
    return throws;
  };
  return atMost(face) - atMost(face - 1);
}

TEST(ExactChanceTest, AscendingResultsAgreeWithClosedForms) {
  const FormulaNameDispatch dispatch;
  // 个位 is the largest die of a sorted result: at most 2 only when all three are (8 throws),
  // 5 or 6 whenever not all are at most 4 (216 - 64).
  const auto units = dispatch.create("个位定2码"_gbk, "x");
  EXPECT_EQ(hitsOutOf216(*units, "01 02", DiceOrder::Ascending), 8);
  EXPECT_EQ(hitsOutOf216(*units, "05 06", DiceOrder::Ascending), 152);
  // 百位 is the smallest: a 1 whenever any die shows one (91), a 6 only for 6,6,6.
  const auto hundreds = dispatch.create("百位定2码"_gbk, "x");
  EXPECT_EQ(hitsOutOf216(*hundreds, "01 06", DiceOrder::Ascending), 92);
  // A pair drawn is always side by side once sorted: at least two dice show it, 3 x 5 + 1.
  const auto sameNumber = dispatch.create("二同号复选"_gbk, "x");
  for (const char* pair : {"11", "33", "66"}) EXPECT_EQ(hitsOutOf216(*sameNumber, pair, DiceOrder::Ascending), 16);
  // Formulas blind to order are unchanged.
  const auto bigSmall = dispatch.create("和值大小"_gbk, "x");
  EXPECT_EQ(hitsOutOf216(*bigSmall, "大"_gbk, DiceOrder::Ascending), hitsOutOf216(*bigSmall, "大"_gbk));

  // Over the generator's forecasts, every set of codes alike to within a few tenths of a percent.  A
  // position formula hits each issue with the same chance as when thrown (the codes are any
  // k of six faces), but its forecasts no longer hit equally often, so over several issues
  // the chance falls below 1 - (1 - k/6)^n.
  struct Position {
    const char* planType;
    int position, codes;
  };
  for (const Position& form : {Position{"个位定2码", 3, 2}, Position{"十位定3码", 2, 3}, Position{"百位定4码", 1, 4}}) {
    ClosedForm closed{form.planType, {}, 0.002};
    int sets = 0;
    for (unsigned faces = 0; faces < 64; ++faces) sets += std::popcount(faces) == form.codes;
    for (unsigned faces = 0; faces < 64; ++faces) {
      if (std::popcount(faces) != form.codes) continue;
      int throws = 0;
      for (int face = 1; face <= 6; ++face)
        if ((faces >> (face - 1)) & 1u) throws += sortedPositionThrows(form.position, face);
      closed.kinds.emplace_back(throws / 216.0, 1.0 / sets);
    }
    const std::string planType = utf8ToGbk(form.planType);
    const auto formula = dispatch.create(planType, planType);
    const ForecastHits hits = forecastHits(*formula, DiceOrder::Ascending);
    EXPECT_NEAR(planHitChance(hits, 1), form.codes / 6.0, 0.001) << form.planType;
    for (int length = 1; length <= 3; ++length)
      EXPECT_NEAR(planHitChance(hits, length), closedPlanChance(closed, length), closed.tolerance)
          << form.planType << " over " << length;
  }
  const ForecastHits pairs = forecastHits(*sameNumber, DiceOrder::Ascending);
  for (int length = 1; length <= 3; ++length)
    EXPECT_NEAR(planHitChance(pairs, length), 1.0 - std::pow(200.0 / 216, length), 1e-12) << length;
}

// The ordered throws that give a sorted result, counted by sorting each of the 216.
int bruteForceAscendingHits(const ForecastFormula& formula, const std::string& forecast) {
  int hits = 0;
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      for (int c = 1; c <= 6; ++c) {
        std::array<int, 3> dice{a, b, c};
        std::sort(dice.begin(), dice.end());
        const DrawnNumbers drawn{std::to_string(dice[0]), std::to_string(dice[1]), std::to_string(dice[2])};
        hits += formula.验证预测(drawn, forecast);
      }
    }
  }
  return hits;
}

TEST(ExactChanceTest, EveryFormulaAndLengthOverAscendingResultsAgreesWithABruteForceCount) {
  const FormulaNameDispatch dispatch;
  const char* const planTypes[] = {"和值大小",  "和值单双",     "独胆定1码", "独胆定2码", "个位定2码", "个位定3码",
                                   "个位定4码", "十位定2码",    "十位定3码", "十位定4码", "百位定2码", "百位定3码",
                                   "百位定4码", "三不同号通选", "二不同号",  "二同号复选"};
  for (const char* type : planTypes) {
    const std::string planType = utf8ToGbk(type);
    const auto formula = dispatch.create(planType, planType);
    ASSERT_NE(formula, nullptr) << type;
    // Seeds spread over the generator's range other than the ones the chance is taken from.
    constexpr int kSeeds = 20000;
    std::map<std::string, int> hitsOf;
    std::array<double, 4> expected{};
    for (int i = 0; i < kSeeds; ++i) {
      const std::string forecast = formula->取下期预测(static_cast<std::int32_t>(i * 214747u + 12345u));
      auto found = hitsOf.find(forecast);
      if (found == hitsOf.end()) {
        found = hitsOf.emplace(forecast, bruteForceAscendingHits(*formula, forecast)).first;
        EXPECT_EQ(hitsOutOf216(*formula, forecast, DiceOrder::Ascending), found->second) << type << " " << forecast;
      }
      for (int length = 1; length <= 3; ++length)
        expected[length] += (1.0 - std::pow(1.0 - found->second / 216.0, length)) / kSeeds;
    }
    const ForecastHits hits = forecastHits(*formula, DiceOrder::Ascending);
    // 20,000 seeds give the shares to within about 1%, and a chance to within a few tenths of a percent.
    for (int length = 1; length <= 3; ++length)
      EXPECT_NEAR(planHitChance(hits, length), expected[length], 0.006) << type << " over " << length;
  }
}

TEST(ExactChanceTest, AscendingIsThreeDiceNeverDescending) {
  EXPECT_TRUE(isAscending({"1", "1", "5"}));
  EXPECT_TRUE(isAscending({"2", "3", "6"}));
  EXPECT_TRUE(isAscending({"4", "4", "4"}));
  EXPECT_FALSE(isAscending({"5", "1", "3"}));
  EXPECT_FALSE(isAscending({"1", "3", "2"}));
  EXPECT_FALSE(isAscending({"1", "2"}));
}

TEST(ExactChanceTest, IntervalHoldsNinetyFivePercentOfChance) {
  struct Case {
    int plans;
    double chance;
    int low, high;
  };
  const Case cases[] = {
      {0, 0.5, 0, 0}, {10, 0.5, 2, 8}, {100, 0.5, 40, 60}, {3, 0.875, 1, 3}, {50, 0.0, 0, 0}, {50, 1.0, 50, 50},
  };
  for (const Case& c : cases) {
    const ChanceInterval interval = chanceInterval(c.plans, c.chance);
    EXPECT_EQ(interval.low, c.low) << c.plans << " at " << c.chance;
    EXPECT_EQ(interval.high, c.high) << c.plans << " at " << c.chance;
  }
  // Thousands of plans: each tail outside holds at most 2.5%, one more count would exceed it.
  for (const auto& [plans, chance] : {std::pair{5000, 0.5}, std::pair{4000, 24.0 / 216}, std::pair{1700, 0.946}}) {
    const ChanceInterval interval = chanceInterval(plans, chance);
    auto pmf = [&](int k) {
      return std::exp(std::lgamma(plans + 1.0) - std::lgamma(k + 1.0) - std::lgamma(plans - k + 1.0) +
                      k * std::log(chance) + (plans - k) * std::log1p(-chance));
    };
    double below = 0.0, above = 0.0;
    for (int k = 0; k < interval.low; ++k) below += pmf(k);
    for (int k = interval.high + 1; k <= plans; ++k) above += pmf(k);
    EXPECT_LE(below, 0.025) << plans;
    EXPECT_GT(below + pmf(interval.low), 0.025) << plans;
    EXPECT_LE(above, 0.025) << plans;
    EXPECT_GT(above + pmf(interval.high), 0.025) << plans;
    EXPECT_TRUE(interval.contains(static_cast<int>(plans * chance)));
  }
}

}  // namespace
}  // namespace k3
