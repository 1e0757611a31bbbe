/*
 * Checks which plan type names FormulaNameDispatch::create accepts, returning null for every other
 * name. It also checks how an accepted name sets the formula's display name, display style, plan
 * length and the drawn number it checks. chineseNumeral's mapping of single numerals is checked
 * alongside.
 */
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "plan/FormulaNameDispatch.h"

namespace k3 {
namespace {

TEST(FormulaNameDispatch, AcceptsWholeNamesOnly) {
  const FormulaNameDispatch dispatch;
  struct Case {
    std::string planType;
    bool accepted;
  } cases[] = {
      {"个位定3码"_gbk, true},
      {"三不同号"_gbk, true},
      {"三不同号通选"_gbk, true},
      {"一同号复选"_gbk, true},
      {"和值单双"_gbk, true},
      {"独胆定1码"_gbk, true},
      {"个位定6码"_gbk, true},
      {"四不同号"_gbk, false},
      {"二同号单选"_gbk, false},
      {"个位定3码X"_gbk, false},
      {" 个位定3码"_gbk, false},
      {"千位定3码"_gbk, false},
      {"和值"_gbk, false},
      {""_gbk, false},
      {"个位定码"_gbk, false},
      // More distinct dice than a die has faces could never be drawn.
      {"个位定7码"_gbk, false},
      {"独胆定7码"_gbk, false},
      {"百位定99999999999码"_gbk, false},
  };
  // A non-null result counts as accepted; the failure message prints the name's byte size rather
  // than the name.
  for (const auto& c : cases) EXPECT_EQ(dispatch.create(c.planType, "x") != nullptr, c.accepted) << c.planType.size();
}

TEST(FormulaNameDispatch, ConfiguresFromTheName) {
  const FormulaNameDispatch dispatch;
  // The second argument becomes the name getName returns, and the plan length defaults to 3.
  const auto twoCodes = dispatch.create("十位定2码"_gbk, "shown"_gbk);
  EXPECT_EQ(twoCodes->getName(), "shown");
  EXPECT_EQ(twoCodes->getDisplayStyle(), 2);
  EXPECT_EQ(twoCodes->getPlanLength(), 3);
  EXPECT_EQ(dispatch.create("十位定4码"_gbk, "")->getDisplayStyle(), 1);
  EXPECT_EQ(dispatch.create("二不同号"_gbk, "")->getDisplayStyle(), 1);
  // The place decides which drawn number counts: 百 first, 十 second, 个 third.
  const std::vector<std::string> draw{"1", "2", "3"};
  EXPECT_TRUE(dispatch.create("百位定2码"_gbk, "")->验证预测(draw, "01 06"));
  EXPECT_TRUE(dispatch.create("十位定2码"_gbk, "")->验证预测(draw, "02 06"));
  EXPECT_TRUE(dispatch.create("个位定2码"_gbk, "")->验证预测(draw, "03 06"));
  EXPECT_FALSE(dispatch.create("个位定2码"_gbk, "")->验证预测(draw, "01 02"));
  // With all six codes, the forecast lists every face whatever the seed.
  EXPECT_EQ(dispatch.create("个位定6码"_gbk, "")->取下期预测(42), "01 02 03 04 05 06");
  EXPECT_EQ(dispatch.create("三同号复选"_gbk, "")->取下期预测(0), "333");
}

TEST(FormulaNameDispatch, ChineseNumerals) {
  EXPECT_EQ(chineseNumeral("零"_gbk), 0);
  EXPECT_EQ(chineseNumeral("三"_gbk), 3);
  EXPECT_EQ(chineseNumeral("十"_gbk), 10);
  // Only the listed numerals map; 两 and an ASCII digit both give -1.
  EXPECT_EQ(chineseNumeral("两"_gbk), -1);
  EXPECT_EQ(chineseNumeral("3"), -1);
}

}  // namespace
}  // namespace k3
