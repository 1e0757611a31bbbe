#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "groupsend/PlanMessages.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"

namespace k3 {
namespace {

std::vector<std::size_t> pieceSizes(const std::string& message) {
  std::vector<std::size_t> sizes;
  for (const std::string& piece : gbkSplit(message, kSplitMarker)) sizes.push_back(piece.size());
  return sizes;
}

TEST(PlanMessages, SplitMarkers) {
  struct Case {
    std::size_t plans, planSize, closingSize;
    std::vector<std::size_t> pieces;
  } cases[] = {
      // 3 x (1500 + 4) + 100: under the limit of 3900 until the last plan, which takes no marker.
      {3, 1500, 100, {4612}},
      // Past the limit after the second plan: every later plan but the last travels alone.
      {5, 2500, 100, {5008, 2504, 2504, 2604}},
      // A closing of 4000 bytes or more leaves no room: a marker after every plan but the last.
      {3, 10, 4000, {14, 14, 4014}},
      {3, 10, 5000, {14, 14, 5014}},
      {1, 10, 20, {34}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> plans(c.plans, std::string(c.planSize, 'p'));
    EXPECT_EQ(pieceSizes(joinMessagePieces(plans, std::string(c.closingSize, 'c'))), c.pieces) << c.plans;
  }
  EXPECT_EQ(joinMessagePieces({}, "closing"), "");
}

TEST(PlanMessages, ClosingFollowsTheLastPlan) {
  EXPECT_EQ(joinMessagePieces({"A", "B"}, "end"), "A\r\n\r\nB\r\n\r\nend");
}

TEST(PlanMessages, PlanBoxJoinsTheChosenInOrder) {
  const FormulaNameDispatch dispatch;
  PlanManager plans(dispatch);
  plans.setPlanner("红马计划"_gbk);
  ASSERT_TRUE(plans.addFormula("和值大小"_gbk, "和值大小"_gbk, 3));
  ASSERT_TRUE(plans.addFormula("二不同号"_gbk, "二不同号"_gbk, 3));
  ASSERT_TRUE(plans.addDraw("041", "1,2,3", 6));
  const std::string a = plans.renderPlanText("和值大小"_gbk);
  const std::string b = plans.renderPlanText("二不同号"_gbk);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(planBoxText(plans, {"二不同号"_gbk, "和值大小"_gbk}), b + "\r\n\r\n" + a + "\r\n\r\n");
  // An unknown formula still takes its separator.
  EXPECT_EQ(planBoxText(plans, {"无此公式"_gbk}), "\r\n\r\n");
  EXPECT_EQ(planBoxText(plans, {}), "");
  EXPECT_EQ(composeMessage(plans, {"和值大小"_gbk}, "end"), a + "\r\n\r\nend");
}

}  // namespace
}  // namespace k3
