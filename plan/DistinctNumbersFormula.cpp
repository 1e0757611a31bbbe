/*
 * Produces a forecast of `pickCount_` distinct faces from a seeded generator, written as ascending
 * comma-separated numbers. A forecast hits when at least `neededCount_` of its numbers appear
 * among the drawn dice.
 */
#include "plan/DistinctNumbersFormula.h"

#include <algorithm>

#include "plan/ForecastRandom.h"

namespace k3 {

std::string DistinctNumbersFormula::取下期预测(std::int32_t seed) const {
  ForecastRandom random(seed);
  std::string forecast;
  const unsigned faces = drawDistinctFaces(random, pickCount_);
  // Walking the faces 1 to 6 writes them in ascending order, for example "1,3,4,6".
  for (int face = 1; face <= 6; ++face) {
    if (!hasFace(faces, face)) continue;
    if (!forecast.empty()) forecast += ',';
    forecast += numberText(face);
  }
  return forecast;
}

bool DistinctNumbersFormula::验证预测(const DrawnNumbers& drawn, const std::string& forecast) const {
  int found = 0;
  std::size_t start = 0;
  while (start < forecast.size()) {
    std::size_t end = forecast.find(',', start);
    if (end == std::string::npos) end = forecast.size();
    const std::string_view number(forecast.data() + start, end - start);
    // Each forecast number counts once, however many dice show it. Against the draw 2,3,3, the
    // forecast "1,3,4,6" finds only "3", which misses when 2 numbers are needed.
    if (std::find(drawn.begin(), drawn.end(), number) != drawn.end()) ++found;
    start = end + 1;
  }
  // An empty forecast finds nothing.
  return found >= neededCount_;
}

void DistinctNumbersFormula::configure(int neededCount, int pickCount, const std::string& name) {
  neededCount_ = neededCount;
  pickCount_ = pickCount;
  setName(name);
}

}  // namespace k3
