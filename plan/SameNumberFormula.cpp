/*
 * Forecasts one seeded die repeated repeatCount_ times as a digit string, and hits when that run
 * appears in the draw's numbers joined end to end.
 */
#include "plan/SameNumberFormula.h"

#include "plan/ForecastRandom.h"

namespace k3 {

std::string SameNumberFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  const int die = random.die();
  // Die 3 with a count of 2 gives "33"; a count of zero or less gives an empty string.
  return std::string(static_cast<std::size_t>(repeatCount_ > 0 ? repeatCount_ : 0), static_cast<char>('0' + die));
}

bool SameNumberFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  std::string joined;
  for (const std::string& number : drawn) joined += number;
  return joined.find(forecast) != std::string::npos;
}

void SameNumberFormula::configure(int repeatCount, const std::string& name) {
  repeatCount_ = repeatCount;
  setName(name);
}

}  // namespace k3
