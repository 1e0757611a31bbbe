#pragma once
// 二不同号 / 三不同号通选: four distinct dice; a hit when K of them were drawn.
#include "plan/ForecastFormula.h"

namespace k3 {

class DistinctNumbersFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<DistinctNumbersFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  void configure(int neededCount, int pickCount, const std::string& name);

 private:
  int neededCount_ = 2;
  int pickCount_ = 4;
};

}  // namespace k3
