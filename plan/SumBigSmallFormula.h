#pragma once
// 和值大小: the sum of the dice is small (3 to 10) or big (11 to 18).
#include "plan/ForecastFormula.h"

namespace k3 {

class SumBigSmallFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<SumBigSmallFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  void configure(int firstPosition, int positionCount, const std::string& name);

 private:
  int firstPosition_ = 1;
  int positionCount_ = 3;
};

// Sum of the drawn numbers at positions first .. first + count - 1.
int drawnSum(const DrawnNumbers& drawn, int firstPosition, int positionCount);

}  // namespace k3
