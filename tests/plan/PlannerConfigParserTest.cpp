/*
 * Tests two pieces: WrappingJoiner, which joins items into wrapped lines, and PlannerConfigParser,
 * which splits a configuration into named planner blocks, numbered groups and plan types. parse()
 * gives each test its own parser and message recorder, so the test can check reported format
 * problems next to the returned block count and records.
 */
#include <gtest/gtest.h>

#include "plan/PlannerConfigParser.h"
#include "plan/WrappingJoiner.h"
#include "settings/AppInfo.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

TEST(WrappingJoiner, FiveItemsALine) {
  WrappingJoiner joiner;
  // Five items a line, joined by spaces and broken with "\r\n": the empty third item still takes a
  // slot, so two spaces follow "b", and "f" starts the second line with its own separator.
  joiner.configure(5);
  for (const char* item : {"a", "b", "", "d", "e", "f"}) joiner.append(item);
  EXPECT_EQ(joiner.text(), "a b  d e\r\nf ");
  // Reconfiguring starts an empty text, since the result holds none of the earlier items.
  joiner.configure(2, ",", "|");
  for (const char* item : {"1", "2", "3"}) joiner.append(item);
  EXPECT_EQ(joiner.text(), "1,2|3,");
  joiner.configure(0);  // no division by zero: one item a line
  joiner.append("x");
  EXPECT_EQ(joiner.text(), "x\r\n");
}

// Holds the records, the recorded messages and the count together, so all three stay readable
// after the parser is gone.
struct ParsedConfig {
  std::vector<PlannerRecord> planners;
  test::RecordingMessageBoxes messages;
  int count = 0;
};

std::unique_ptr<ParsedConfig> parse(const std::string& configuration) {
  auto parsed = std::make_unique<ParsedConfig>();
  parsed->count = PlannerConfigParser(parsed->messages).parse(configuration, parsed->planners);
  return parsed;
}

TEST(PlannerConfigParser, BuiltInConfiguration) {
  const auto parsed = parse(AppInfo::builtIn().plannerConfiguration);
  EXPECT_TRUE(parsed->messages.shown.empty());
  // The built-in configuration is one block with one group headed "3" that lists all sixteen plan
  // types, wrapped five a line.
  ASSERT_EQ(parsed->count, 1);
  const PlannerRecord& planner = parsed->planners[0];
  EXPECT_EQ(planner.name, "红马计划"_gbk);
  ASSERT_EQ(planner.groupCount, 1);
  EXPECT_EQ(planner.groups[0].header, "3");
  // The two lines that end in a space give an empty item each.
  const std::string expected =
      "和值大小 和值单双 独胆定1码 独胆定2码 个位定2码\r\n"
      " 个位定3码 个位定4码 十位定2码 十位定3码\r\n"
      "十位定4码  百位定2码 百位定3码 百位定4码\r\n"
      "三不同号通选 二不同号 二同号复选 "_gbk;
  EXPECT_EQ(planner.groups[0].planTypes, expected);
  // With no repeat or product markers, the display names are the plan types unchanged.
  EXPECT_EQ(planner.groups[0].displayNames, expected);
}

TEST(PlannerConfigParser, BlocksCommentsAndGroups) {
  const auto parsed = parse(
      "<甲>\r\n#第一条\r\n[2]\r\n和值大小 和值单双\r\n#第二条\r\n[1]\r\n二不同号\r\n"
      "|+|<乙>\r\n[3]\r\n二同号复选"_gbk);
  ASSERT_EQ(parsed->count, 2);
  const PlannerRecord& first = parsed->planners[0];
  EXPECT_EQ(first.name, "甲"_gbk);
  // Each '#' line is kept without its mark and stored as its text followed by "\r\r\n"; "|+|" ends
  // a block, and each "[n]" line starts a group with header n.
  EXPECT_EQ(first.comments, "第一条\r\r\n第二条\r\r\n"_gbk);
  ASSERT_EQ(first.groupCount, 2);
  EXPECT_EQ(first.groups[0].header, "2");
  EXPECT_EQ(first.groups[0].planTypes, "和值大小 和值单双 "_gbk);
  EXPECT_EQ(first.groups[1].header, "1");
  EXPECT_EQ(first.groups[1].planTypes, "二不同号 "_gbk);
  EXPECT_EQ(parsed->planners[1].name, "乙"_gbk);
  EXPECT_EQ(parsed->planners[1].groups[0].planTypes, "二同号复选 "_gbk);
}

TEST(PlannerConfigParser, BlockWithoutNameIsReportedAndStillUsed) {
  const std::string block = "[3]\r\n和值大小"_gbk;
  const auto parsed = parse(block);
  ASSERT_EQ(parsed->messages.shown.size(), 1u);
  // The whole block is quoted once, as information, yet it is still parsed with an empty name.
  EXPECT_EQ(parsed->messages.shown[0].text, "表达式格式错误！错误内容："_gbk + block);
  EXPECT_EQ(parsed->messages.shown[0].icon, MessageIcon::Information);
  EXPECT_EQ(parsed->planners[0].name, "");
  EXPECT_EQ(parsed->planners[0].groups[0].planTypes, "和值大小 "_gbk);
}

TEST(PlannerConfigParser, Expansions) {
  struct Case {
    std::string line, planTypes, displayNames;
  } cases[] = {
      {"个位定3码(2)"_gbk, "个位定3码 个位定3码 "_gbk, "个位定3码(1) 个位定3码(2) "_gbk},
      {"个位定3码（3）"_gbk, "个位定3码 个位定3码 个位定3码 "_gbk, "个位定3码(1) 个位定3码(2) 个位定3码(3) "_gbk},
      {"个位定2*2码"_gbk, "个位定2*2码 "_gbk, "个位定4码 "_gbk},
      {"个位定2*码"_gbk, "个位定2*码 "_gbk, "个位定0码 "_gbk},
      {"独胆定1~3码"_gbk, "独胆定1码 "_gbk, "独胆定1码 "_gbk},
      {"a(0)", "", ""},
  };
  for (const auto& c : cases) {
    // Each case line is wrapped in a minimal block with a name and one group.
    const auto parsed = parse("<p>\r\n[3]\r\n" + c.line);
    ASSERT_EQ(parsed->planners[0].groupCount, 1);
    EXPECT_EQ(parsed->planners[0].groups[0].planTypes, c.planTypes);
    EXPECT_EQ(parsed->planners[0].groups[0].displayNames, c.displayNames);
  }
}

TEST(PlannerConfigParser, EmptyConfigurationHasNoBlocks) {
  const auto parsed = parse("");
  // Empty input gives zero blocks and reports nothing.
  EXPECT_EQ(parsed->count, 0);
  EXPECT_TRUE(parsed->messages.shown.empty());
}

}  // namespace
}  // namespace k3
