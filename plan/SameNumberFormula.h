#pragma once
// 二同号复选: one die repeated; a hit when the repeat stands side by side in the draw.
#include "plan/ForecastFormula.h"

namespace k3 {

class SameNumberFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<SameNumberFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  void configure(int repeatCount, const std::string& name);

 private:
  int repeatCount_ = 2;
};

}  // namespace k3
