#pragma once
// Turns a plan type such as "个位定3码" into a configured forecast formula.  The five name
// patterns are compiled once, at start-up or on first use, and kept for the life of the program.
#include <memory>
#include <optional>
#include <string>

#include "text/Pattern.h"
#include "plan/ForecastFormula.h"

namespace k3 {

class FormulaNameDispatch {
 public:
  void compile() const;

  // The formula the plan type names, configured with the display name; null when no
  // pattern matches the whole plan type, or when it asks for more dice than a die has faces.
  std::unique_ptr<ForecastFormula> create(const std::string& planType, const std::string& displayName) const;

 private:
  struct Patterns {
    Pattern positionCodes;
    Pattern sameNumber;
    Pattern distinctNumbers;
    Pattern sum;
    Pattern singleBanker;
  };
  mutable std::optional<Patterns> patterns_;
};

// 零 0, 一 1 ... 十 10; -1 for anything else.
int chineseNumeral(const std::string& text);

}  // namespace k3
