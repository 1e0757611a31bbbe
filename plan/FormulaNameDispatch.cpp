/*
 * Maps a plan type text to a configured formula by matching the whole text against five patterns
 * in a fixed order. The first pattern that matches picks the formula class, and the numbers taken
 * from its groups configure that formula. The patterns are compiled lazily into a mutable
 * optional, so create works on a const dispatcher and compiles them only on its first call.
 */
#include "plan/FormulaNameDispatch.h"

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "plan/DistinctNumbersFormula.h"
#include "plan/PositionCodesFormula.h"
#include "plan/SameNumberFormula.h"
#include "plan/SingleBankerFormula.h"
#include "plan/SumBigSmallFormula.h"
#include "plan/SumOddEvenFormula.h"

namespace k3 {
namespace {

// A die has six faces: more distinct dice could never be drawn (the draw would not end),
// and more banker codes say nothing a sixth would not.
constexpr int kMostDice = 6;
// The distinct-numbers formula is always configured to pick this many dice, whatever the plan type
// says.
constexpr int kDistinctPick = 4;

}  // namespace

void FormulaNameDispatch::compile() const {
  if (patterns_) return;
  patterns_.emplace(Patterns{
      .positionCodes = Pattern("([个十百])位定(\\d+)码"_gbk),
      .sameNumber = Pattern("([一二三])同号复选"_gbk),
      .distinctNumbers = Pattern("([一二三])不同号(?:通选)?"_gbk),
      .sum = Pattern("和值(大小|单双)"_gbk),
      .singleBanker = Pattern("独胆定(\\d+)码"_gbk),
  });
}

std::unique_ptr<ForecastFormula> FormulaNameDispatch::create(const std::string& planType,
                                                             const std::string& displayName) const {
  compile();
  const Patterns& patterns = *patterns_;
  if (auto match = patterns.positionCodes.matchWhole(planType)) {
    const std::string& place = match->groups[1];
    // Any place other than 百 or 十 maps to position 3; the pattern allows only three places, so
    // that place is 个.
    const int position = place == "百"_gbk ? 1 : place == "十"_gbk ? 2 : 3;
    const int codeCount = toInt(match->groups[2]);
    // A count above six gives no formula, the same result as no match.
    if (codeCount > kMostDice) return nullptr;
    auto formula = std::make_unique<PositionCodesFormula>();
    formula->configure(position, codeCount, displayName);
    return formula;
  }
  if (auto match = patterns.sameNumber.matchWhole(planType)) {
    auto formula = std::make_unique<SameNumberFormula>();
    formula->configure(chineseNumeral(match->groups[1]), displayName);
    return formula;
  }
  if (auto match = patterns.distinctNumbers.matchWhole(planType)) {
    auto formula = std::make_unique<DistinctNumbersFormula>();
    formula->configure(chineseNumeral(match->groups[1]), kDistinctPick, displayName);
    return formula;
  }
  if (auto match = patterns.sum.matchWhole(planType)) {
    // Any sum type other than 单双 is 大小, the only other choice the pattern allows.
    if (match->groups[1] == "单双"_gbk) {
      auto formula = std::make_unique<SumOddEvenFormula>();
      formula->configure(1, 3, displayName);
      return formula;
    }
    auto formula = std::make_unique<SumBigSmallFormula>();
    formula->configure(1, 3, displayName);
    return formula;
  }
  if (auto match = patterns.singleBanker.matchWhole(planType)) {
    const int codeCount = toInt(match->groups[1]);
    if (codeCount > kMostDice) return nullptr;
    auto formula = std::make_unique<SingleBankerFormula>();
    formula->configure(codeCount, displayName);
    return formula;
  }
  return nullptr;
}

int chineseNumeral(const std::string& text) {
  static const std::string* const kNumerals[] = {&"零"_gbk, &"一"_gbk, &"二"_gbk, &"三"_gbk, &"四"_gbk, &"五"_gbk,
                                                 &"六"_gbk, &"七"_gbk, &"八"_gbk, &"九"_gbk, &"十"_gbk};
  // Compares the whole text with each numeral in turn, so only a single numeral character gets a
  // value; a multi-character numeral such as 十一 gives -1.
  for (int value = 0; value <= 10; ++value) {
    if (text == *kNumerals[value]) return value;
  }
  return -1;
}

}  // namespace k3
