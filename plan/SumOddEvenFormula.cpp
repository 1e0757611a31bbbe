/*
 * Forecasts odd or even by a seeded coin, and hits when the sum of the configured positions, taken
 * with drawnSum, has that parity.
 */
#include "plan/SumOddEvenFormula.h"

#include "text/GbkLiteral.h"
#include "plan/ForecastRandom.h"
#include "plan/SumBigSmallFormula.h"

namespace k3 {

std::string SumOddEvenFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  return random.inRange(1, 2) == 1 ? "单"_gbk : "双"_gbk;
}

bool SumOddEvenFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  const int sum = drawnSum(drawn, firstPosition_, positionCount_);
  // A sum of 11 is odd and 12 is even; the forecast must equal that text exactly.
  return forecast == (sum % 2 != 0 ? "单"_gbk : "双"_gbk);
}

void SumOddEvenFormula::configure(int firstPosition, int positionCount, const std::string& name) {
  firstPosition_ = firstPosition;
  positionCount_ = positionCount;
  setName(name);
}

}  // namespace k3
