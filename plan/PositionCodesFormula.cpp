/*
 * Forecasts a set of distinct faces for one position of the draw from a seeded generator. A hit is
 * counted when that position's drawn number appears in the forecast text.
 */
#include "plan/PositionCodesFormula.h"

#include "plan/ForecastRandom.h"

namespace k3 {

std::string PositionCodesFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  std::string forecast;
  const unsigned faces = drawDistinctFaces(random, codeCount_);
  // Faces come out in ascending order as space-separated two-digit codes.
  for (int face = 1; face <= 6; ++face) {
    if (!hasFace(faces, face)) continue;
    if (!forecast.empty()) forecast += ' ';
    forecast += twoDigitText(face);
  }
  return forecast;
}

bool PositionCodesFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  // A position outside the draw never hits.
  if (position_ < 1 || position_ > static_cast<int>(drawn.size())) return false;
  return forecast.find(drawn[position_ - 1]) != std::string::npos;
}

void PositionCodesFormula::configure(int position, int codeCount, const std::string& name) {
  position_ = position;
  codeCount_ = codeCount;
  setDisplayStyle(codeCount <= 3 ? 2 : 1);
  setName(name);
}

}  // namespace k3
