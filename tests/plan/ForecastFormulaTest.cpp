/*
 * Pins the forecast generator and both operations of every formula: ForecastRandom's sequences
 * from fixed seeds, each formula's forecast for given seeds, and its verdict on given draws. A
 * forecast is checked to depend on the seed alone, with no state carried over from earlier calls
 * or other formulas. A bare ForecastFormula is checked to return empty results and to report each
 * direct call through the message sink.
 */
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "plan/ForecastRandom.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace k3 {
namespace {

// Fixed outputs for seeds 1 and 0; any change to the generator breaks these and every seeded
// forecast below.
TEST(ForecastRandom, KnownSequences) {
  ForecastRandom one(1);
  EXPECT_EQ((std::vector<int>{one.next(), one.next(), one.next(), one.next()}),
            (std::vector<int>{41, 18467, 6334, 26500}));
  ForecastRandom zero(0);
  EXPECT_EQ((std::vector<int>{zero.next(), zero.next(), zero.next(), zero.next()}),
            (std::vector<int>{38, 7719, 21238, 2437}));
}

// Each call creates a fresh formula from one shared dispatch, with the plan type as its display
// name, so only the name and the seed can decide the result.
std::string forecast(const std::string& name, std::int32_t seed) {
  static const FormulaNameDispatch dispatch;
  return dispatch.create(name, name)->取下期预测(seed);
}

TEST(ForecastFormula, ForecastsFromKnownSeeds) {
  // The last case expects 百位定2码 and 个位定2码 to give the same forecast for the same seed, here a
  // negative one, so the place does not enter the forecast.
  struct Case {
    std::string name;
    std::int32_t seed;
    std::string forecast;
  } cases[] = {
      {"和值大小"_gbk, 0, "小"_gbk},       {"和值单双"_gbk, 0, "单"_gbk},
      {"独胆定2码"_gbk, 0, "03,04"},       {"个位定3码"_gbk, 0, "03 04 05"},
      {"个位定4码"_gbk, 0, "02 03 04 05"}, {"二不同号"_gbk, 0, "2,3,4,5"},
      {"二同号复选"_gbk, 0, "33"},         {"和值大小"_gbk, 1, "大"_gbk},
      {"独胆定2码"_gbk, 1, "06,06"},       {"个位定3码"_gbk, 1, "01 05 06"},
      {"二不同号"_gbk, 1, "1,3,5,6"},      {"二同号复选"_gbk, 1, "66"},
      {"独胆定1码"_gbk, 12345, "01"},      {"个位定2码"_gbk, 12345, "01 02"},
      {"三不同号通选"_gbk, 1, "1,3,5,6"},  {"百位定2码"_gbk, -7, forecast("个位定2码"_gbk, -7)},
  };
  for (const auto& c : cases) EXPECT_EQ(forecast(c.name, c.seed), c.forecast) << c.seed;
}

TEST(ForecastFormula, SameSeedSameForecastWhateverCameBefore) {
  const std::string first = forecast("个位定4码"_gbk, 987654);
  forecast("独胆定2码"_gbk, 5);
  forecast("二不同号"_gbk, -99);
  EXPECT_EQ(forecast("个位定4码"_gbk, 987654), first);
}

TEST(ForecastFormula, VerifiesDraws) {
  const FormulaNameDispatch dispatch;
  struct Case {
    std::string name, forecast, draw;
    bool hit;
  } cases[] = {
      {"和值大小"_gbk, "小"_gbk, "4,5,1", true},      {"和值单双"_gbk, "双"_gbk, "4,5,1", true},
      {"和值大小"_gbk, "大"_gbk, "6,5,1", true},      {"和值单双"_gbk, "双"_gbk, "6,5,1", true},
      {"和值大小"_gbk, "小"_gbk, "1,1,1", true},      {"和值单双"_gbk, "单"_gbk, "1,1,1", true},
      {"和值大小"_gbk, "大"_gbk, "4,5,1", false},     {"和值单双"_gbk, "单"_gbk, "6,5,1", false},
      {"个位定3码"_gbk, "01 05 06", "2,3,5", true},   {"个位定3码"_gbk, "01 05 06", "5,3,2", false},
      {"百位定3码"_gbk, "01 05 06", "5,3,2", true},   {"十位定2码"_gbk, "02 03", "5,3,2", true},
      {"三不同号通选"_gbk, "1,3,5,6", "1,3,5", true}, {"三不同号通选"_gbk, "1,3,5,6", "1,1,3", false},
      {"二不同号"_gbk, "1,3,5,6", "1,1,3", true},     {"二不同号"_gbk, "1,3,5,6", "1,2,2", false},
      {"二同号复选"_gbk, "33", "1,3,3", true},        {"二同号复选"_gbk, "33", "3,3,6", true},
      {"二同号复选"_gbk, "33", "3,1,3", false},       {"独胆定2码"_gbk, "03,04", "1,2,4", true},
      {"独胆定1码"_gbk, "03", "1,2,5", false},        {"和值大小"_gbk, "小"_gbk, "x,y,z", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> drawn;
    // splitNumbers turns the comma-separated draw into the list 验证预测 takes. The cases show
    // position formulas reading the draw in its given order: 个位定3码 with 01 05 06 hits 2,3,5 (third
    // number 5) but not 5,3,2 (third number 2).
    PlanManager::splitNumbers(c.draw, drawn);
    EXPECT_EQ(dispatch.create(c.name, c.name)->验证预测(drawn, c.forecast), c.hit) << c.forecast << " " << c.draw;
  }
}

TEST(ForecastFormula, BareInterfaceReportsBeingCalled) {
  test::RecordingMessageBoxes messages;
  const ForecastFormula bare(&messages);
  EXPECT_EQ(bare.取下期预测(1), "");
  EXPECT_FALSE(bare.验证预测({"1", "2", "3"}, "1"));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "错误！接口类函数 取下期预测（） 被直接调用"_gbk);
  EXPECT_EQ(messages.shown[1].text, "错误！接口类函数 验证预测 被直接调用"_gbk);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
}

}  // namespace
}  // namespace k3
