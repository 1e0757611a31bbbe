/*
 * Forecasts small or big by a seeded coin, and hits when the sum of the configured positions falls
 * on that side of 10. drawnSum is also used by the odd/even formula.
 */
#include "plan/SumBigSmallFormula.h"

#include "text/GbkLiteral.h"
#include "plan/ForecastRandom.h"

namespace k3 {

std::string SumBigSmallFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  return random.inRange(1, 2) == 1 ? "小"_gbk : "大"_gbk;
}

bool SumBigSmallFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  const int sum = drawnSum(drawn, firstPosition_, positionCount_);
  // Sums up to 10 count as small, so 3+3+4=10 is small and 11 is big.
  return forecast == (sum <= 10 ? "小"_gbk : "大"_gbk);
}

void SumBigSmallFormula::configure(int firstPosition, int positionCount, const std::string& name) {
  firstPosition_ = firstPosition;
  positionCount_ = positionCount;
  setName(name);
}

int drawnSum(const DrawnNumbers& drawn, int firstPosition, int positionCount) {
  int sum = 0;
  for (int position = firstPosition; position < firstPosition + positionCount; ++position) {
    sum += drawnValue(drawn, position);
  }
  return sum;
}

}  // namespace k3
