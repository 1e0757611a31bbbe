#include "plan/DistinctNumbersFormula.h"

#include <algorithm>

#include "core/text/GbkString.h"
#include "plan/ForecastRandom.h"

namespace k3 {

std::string DistinctNumbersFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  std::string forecast;
  for (int die : drawDistinctDice(random, pickCount_)) {
    if (!forecast.empty()) forecast += ',';
    forecast += numberText(die);
  }
  return forecast;
}

bool DistinctNumbersFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  int found = 0;
  for (const std::string& number : gbkSplit(forecast, ",")) {
    if (std::find(drawn.begin(), drawn.end(), number) != drawn.end()) ++found;
  }
  return found >= neededCount_;
}

void DistinctNumbersFormula::configure(int neededCount, int pickCount, const std::string& name) {
  neededCount_ = neededCount;
  pickCount_ = pickCount;
  setName(name);
}

}  // namespace k3
