#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"
#include "plan/ExactChance.h"
#include "plan/ForecastFormula.h"
#include "plan/FormulaNameDispatch.h"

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
