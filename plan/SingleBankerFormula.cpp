/*
 * Forecasts codeCount_ seeded dice, repeats allowed, as comma-separated two-digit codes. A hit is
 * any of the first three drawn numbers found in that text.
 */
#include "plan/SingleBankerFormula.h"

#include "plan/ForecastRandom.h"

namespace k3 {

std::string SingleBankerFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  std::string forecast;
  for (int i = 0; i < codeCount_; ++i) {
    if (i > 0) forecast += ',';
    forecast += twoDigitText(random.die());
  }
  return forecast;
}

bool SingleBankerFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  // A draw shorter than three is checked only as far as it goes.
  for (std::size_t i = 0; i < 3 && i < drawn.size(); ++i) {
    if (forecast.find(drawn[i]) != std::string::npos) return true;
  }
  return false;
}

void SingleBankerFormula::configure(int codeCount, const std::string& name) {
  codeCount_ = codeCount;
  setName(name);
}

}  // namespace k3
