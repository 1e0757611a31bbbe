#pragma once
// 和值单双: the sum of the dice is odd or even.
#include "plan/ForecastFormula.h"

namespace k3 {

class SumOddEvenFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<SumOddEvenFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  void configure(int firstPosition, int positionCount, const std::string& name);

 private:
  int firstPosition_ = 1;
  int positionCount_ = 3;
};

}  // namespace k3
