/*
 * Checks that buildPlans fills a PlanManager with one slot per plan type in a planner
 * configuration text, in its order. When the last argument is true, display names come from a
 * separate formula list; otherwise they come from the configuration. The fixture owns the
 * dispatch, the manager and a recording message sink, and slotNames reads the slot names back in
 * order. The tests cover the built-in texts, the naming rules, blocks and groups, and each way the
 * build can fail.
 */
#include <gtest/gtest.h>

#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "settings/AppInfo.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

class BuildPlansTest : public testing::Test {
 protected:
  // dispatch is declared before manager, so it is already constructed when the manager takes it.
  // Swapping those two members would hand the manager a dispatch that has not been built yet.
  BuildPlansTest() : manager(dispatch) {}
  std::vector<std::string> slotNames() const {
    std::vector<std::string> names;
    for (const PlanSlot& slot : manager.slots()) names.push_back(slot.name);
    return names;
  }

  FormulaNameDispatch dispatch;
  PlanManager manager;
  test::RecordingMessageBoxes messages;
};

TEST_F(BuildPlansTest, BuiltInTextsGiveSixteenPlans) {
  const AppInfo info = AppInfo::builtIn();
  ASSERT_TRUE(buildPlans(manager, messages, info.plannerConfiguration, info.formulaList, true));
  EXPECT_TRUE(messages.shown.empty());
  const std::vector<std::string> expected = {"和值大小"_gbk,  "和值单双"_gbk,     "独胆定1码"_gbk, "独胆定2码"_gbk,
                                             "个位定2码"_gbk, "个位定3码"_gbk,    "个位定4码"_gbk, "十位定2码"_gbk,
                                             "十位定3码"_gbk, "十位定4码"_gbk,    "百位定2码"_gbk, "百位定3码"_gbk,
                                             "百位定4码"_gbk, "三不同号通选"_gbk, "二不同号"_gbk,  "二同号复选"_gbk};
  EXPECT_EQ(slotNames(), expected);
  // Expected display style per slot, in the order of the names above. Every planLength of 3 comes
  // from the built-in configuration.
  const int styles[] = {1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 1, 1, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(manager.slots()[i].displayStyle, styles[i]) << i;
    EXPECT_EQ(manager.slots()[i].planLength, 3) << i;
  }
}

TEST_F(BuildPlansTest, DisplayNamesFromTheListOrTheConfiguration) {
  ASSERT_TRUE(buildPlans(manager, messages, "<p>\r\n[2]\r\n和值大小 个位定3码(2)"_gbk, "", false));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"和值大小"_gbk, "个位定3码(1)"_gbk, "个位定3码(2)"_gbk}));
  EXPECT_EQ(manager.slots()[2].planLength, 2);

  PlanManager listed(dispatch);
  // The double and trailing spaces leave empty items, which take no name from the list, so the
  // second slot still gets the list's second name.
  ASSERT_TRUE(buildPlans(listed, messages, "<p>\r\n[1]\r\n和值大小  和值单双 "_gbk, "大小\r\n单双"_gbk, true));
  ASSERT_EQ(listed.getSlotCount(), 2);
  EXPECT_EQ(listed.slots()[1].name, "单双"_gbk);  // the empty item took no name
  EXPECT_EQ(listed.slots()[1].planLength, 1);
}

TEST_F(BuildPlansTest, OnlyTheFirstBlockAllItsGroups) {
  ASSERT_TRUE(buildPlans(manager, messages,
                         "<a>\r\n[3]\r\n和值大小\r\n[1]\r\n二不同号\r\n|+|<b>\r\n[3]\r\n和值单双"_gbk, "", false));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"和值大小"_gbk, "二不同号"_gbk}));
  EXPECT_EQ(manager.slots()[1].planLength, 1);
}

TEST_F(BuildPlansTest, StopsAtTheFirstRefusal) {
  // 四不同号 is refused, so the build stops there and keeps only the slot made before it.
  EXPECT_FALSE(buildPlans(manager, messages, "<p>\r\n[3]\r\n和值大小 四不同号 二不同号"_gbk, "", false));
  EXPECT_EQ(slotNames(), (std::vector<std::string>{"和值大小"_gbk}));

  PlanManager surplus(dispatch);  // more plan types than formula names
  EXPECT_FALSE(buildPlans(surplus, messages, "<p>\r\n[3]\r\n和值大小 和值单双"_gbk, "大小"_gbk, true));
  EXPECT_EQ(surplus.getSlotCount(), 1);

  PlanManager none(dispatch);
  EXPECT_FALSE(buildPlans(none, messages, "", "", false));
}

}  // namespace
}  // namespace k3
