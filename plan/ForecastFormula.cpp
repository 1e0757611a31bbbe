/*
 * Supplies the base formula's behaviour and the helpers that formulas share. The base 取下期预测 and
 * 验证预测 only report through the message boxes, when given, and then return an empty forecast or no
 * hit.
 */
#include "plan/ForecastFormula.h"

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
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

std::string twoDigitText(int value) {
  // Single digits are built as two characters with a leading zero; negatives and values from 10 up
  // are written as plain text.
  if (value >= 0 && value < 10) return {'0', char('0' + value)};
  return std::to_string(value);
}

unsigned drawDistinctFaces(ForecastRandom& random, int k) {
  unsigned faces = 0;
  // A repeated face is discarded and drawn again, so more than six could never be done.
  for (int drawn = 0; drawn < k && drawn < 6;) {
    const int face = random.die();
    // Bit f marks face f, so bit 0 stays clear, and a face already set is drawn again without
    // counting.
    if (!hasFace(faces, face)) faces |= 1u << face, ++drawn;
  }
  return faces;
}

int drawnValue(const DrawnNumbers& drawn, int position) {
  if (position < 1 || position > static_cast<int>(drawn.size())) return 0;
  return toInt(drawn[position - 1]);
}

}  // namespace k3
