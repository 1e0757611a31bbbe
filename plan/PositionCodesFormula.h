#pragma once
// 百位/十位/个位定N码: N distinct dice for one position of the draw.
#include "plan/ForecastFormula.h"

namespace k3 {

class PositionCodesFormula : public ForecastFormula {
 public:
  std::unique_ptr<ForecastFormula> clone() const override { return std::make_unique<PositionCodesFormula>(*this); }
  std::string 取下期预测(std::int32_t seed) const override;
  bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const override;
  // position: 百 1, 十 2, 个 3.  A short list of codes is shown in the two-block layout.
  void configure(int position, int codeCount, const std::string& name);

 private:
  int position_ = 3;
  int codeCount_ = 1;
};

}  // namespace k3
