#include "plan/ForecastFormula.h"

#include <algorithm>

#include "core/text/GbkLiteral.h"
#include "core/text/GbkString.h"
#include "plan/ForecastRandom.h"
#include "platform/MessageBoxes.h"

namespace k3 {

std::unique_ptr<ForecastFormula> ForecastFormula::clone() const {
  return std::unique_ptr<ForecastFormula>(new ForecastFormula(*this));
}

std::string ForecastFormula::取下期预测(std::int32_t) const {
  if (messages_) messages_->inform("错误！接口类函数 取下期预测（） 被直接调用"_gbk);
  return {};
}

bool ForecastFormula::验证预测(const DrawnNumbers&, const std::string&) const {
  if (messages_) messages_->inform("错误！接口类函数 验证预测 被直接调用"_gbk);
  return false;
}

std::string numberText(int value) { return std::to_string(value); }

std::string twoDigitText(int value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

std::vector<int> drawDistinctDice(ForecastRandom& random, int k) {
  std::vector<int> dice;
  while (static_cast<int>(dice.size()) < k) {
    const int value = random.die();
    if (std::find(dice.begin(), dice.end(), value) == dice.end()) dice.push_back(value);
  }
  std::sort(dice.begin(), dice.end());
  return dice;
}

int drawnValue(const DrawnNumbers& drawn, int position) {
  if (position < 1 || position > static_cast<int>(drawn.size())) return 0;
  return toInt(drawn[position - 1]);
}

}  // namespace k3
