#pragma once
// One kind of Kuai-3 bet as two operations: make the forecast for the coming issues from a
// seed, and decide whether a draw hits a forecast.  Formulas hold no history: the same
// parameters and seed always give the same forecast.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace k3 {

class MessageBoxes;

// The drawn numbers as texts, in draw order: exactly three for a Kuai-3 draw.
using DrawnNumbers = std::vector<std::string>;

class ForecastFormula {
 public:
  // The bare formula is only the empty template of a plan slot; `messages` shows the error
  // should it ever be asked for a forecast.
  explicit ForecastFormula(MessageBoxes* messages = nullptr) : messages_(messages) {}
  virtual ~ForecastFormula() = default;

  virtual std::unique_ptr<ForecastFormula> clone() const;

  int getPlanLength() const { return planLength_; }
  void setPlanLength(int length) { planLength_ = length; }
  int getDisplayStyle() const { return displayStyle_; }
  void setDisplayStyle(int style) { displayStyle_ = style; }
  std::string getName() const { return name_; }
  const std::string& setName(const std::string& name) { return name_ = name; }

  virtual std::string 取下期预测(std::int32_t seed) const;
  virtual bool 验证预测(const DrawnNumbers& drawn, const std::string& forecast) const;

 protected:
  ForecastFormula(const ForecastFormula&) = default;

 private:
  std::string name_;
  int planLength_ = 3;
  int displayStyle_ = 1;
  MessageBoxes* messages_ = nullptr;
};

// The dice of a forecast written as texts: "3" plain, "03" two-digit.
std::string numberText(int value);
std::string twoDigitText(int value);

// k distinct dice as a set of faces: bit f set when face f (1..6) was drawn.  Read in
// ascending order by walking the faces.  k is capped at 6, the faces a die has.
unsigned drawDistinctFaces(class ForecastRandom& random, int k);
inline bool hasFace(unsigned faces, int face) { return (faces >> face) & 1u; }

// Integer value of drawn number `position` (1-based); 0 when it is missing or not a number.
int drawnValue(const DrawnNumbers& drawn, int position);

}  // namespace k3
