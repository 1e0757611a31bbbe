/*
 * Checks Pattern's regular expressions over GBK bytes: classes take whole two-byte characters, a
 * dot stops only at a line feed, and an invalid pattern matches nothing.
 */
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "text/Pattern.h"

namespace k3 {
namespace {

TEST(Pattern, WholeMatchWithChineseClasses) {
  const Pattern position("([个十百])位定(\\d+)码"_gbk);
  const auto match = position.matchWhole("十位定4码"_gbk);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->groups[1], "十"_gbk);
  EXPECT_EQ(match->groups[2], "4");
  EXPECT_FALSE(position.matchWhole("个位定3码X"_gbk));
  EXPECT_FALSE(position.matchWhole("千位定3码"_gbk));
  // A class of three characters is not a class of their six bytes.
  EXPECT_FALSE(Pattern("[个十百]"_gbk).matchWhole(std::string(1, "个"_gbk[0])));
}

TEST(Pattern, NonCapturingGroups) {
  const Pattern distinct("([一二三])不同号(?:通选)?"_gbk);
  EXPECT_TRUE(distinct.matchWhole("三不同号"_gbk));
  const auto match = distinct.matchWhole("三不同号通选"_gbk);
  ASSERT_TRUE(match);
  // Group 0 is the whole match and the non-capturing group adds no group, so only one capture
  // follows it.
  EXPECT_EQ(match->groups.size(), 2u);
  EXPECT_FALSE(distinct.matchWhole("四不同号"_gbk));
}

TEST(Pattern, SearchStaysWithinALineAndReportsOffsets) {
  const Pattern name("<(.+)>");
  const auto match = name.search("x\r\n<红马计划>\r\n[3]"_gbk);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->groups[1], "红马计划"_gbk);
  // Offsets count bytes, so the match starts after "x" and the carriage return and line feed, at
  // 3.
  EXPECT_EQ(match->offset, 3u);
  // The brackets lie on different lines and a dot cannot cross the line feed, so search finds
  // nothing.
  EXPECT_FALSE(name.search("<a\r\nb>"));
}

TEST(Pattern, SearchAllAndUnmatchedGroups) {
  const auto matches = Pattern("#(.*)").searchAll("#one\r\nx\r\n#二"_gbk);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].groups[1], "one\r");  // "." stops at a line feed only
  EXPECT_EQ(matches[1].groups[1], "二"_gbk);
  const auto optional = Pattern("a(b)?").matchWhole("a");
  ASSERT_TRUE(optional);
  // An optional group that took no part in the match reads as an empty string.
  EXPECT_EQ(optional->groups[1], "");
}

TEST(Pattern, DotSpansCarriageReturnButNotLineFeed) {
  // The negated class leaves out only '[', '#' and '.', so the second group runs across the line
  // breaks and stops at the dot before x.
  const auto match = Pattern("\\[(.+)\\].*\\n([^\\[#.]*)").search("[3]\r\n和值大小\r\n独胆.x"_gbk);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->groups[1], "3");
  EXPECT_EQ(match->groups[2], "和值大小\r\n独胆"_gbk);  // a dot inside a class stays a dot
  EXPECT_TRUE(Pattern("a\\.b").matchWhole("a.b"));
  EXPECT_FALSE(Pattern("a\\.b").matchWhole("axb"));
}

TEST(Pattern, InvalidPatternNeverMatches) {
  const Pattern broken("([unclosed");
  EXPECT_FALSE(broken.valid());
  EXPECT_FALSE(broken.search("[unclosed"));
  EXPECT_TRUE(broken.searchAll("x").empty());
}

}  // namespace
}  // namespace k3
