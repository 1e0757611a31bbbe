#pragma once
// 独胆定N码: N dice (repeats allowed); a hit when any drawn number is among them.
#include "plan/ForecastFormula.h"

namespace k3 {

class SingleBankerFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<SingleBankerFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  void configure(int codeCount, const std::string& name);

 private:
  int codeCount_ = 1;
};

}  // namespace k3
