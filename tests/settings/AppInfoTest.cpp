/*
 * Checks the built-in application texts: the id, the version and the two GBK names, then the byte
 * lengths of the three multi-line texts and a few exact pieces of them that must survive byte for
 * byte.
 */
#include <gtest/gtest.h>

#include "settings/AppInfo.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

TEST(AppInfo, BuiltInTexts) {
  const AppInfo info = AppInfo::builtIn();
  EXPECT_EQ(info.appId, "1401");
  EXPECT_EQ(info.version, "1.46");
  EXPECT_EQ(info.shortName, "曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(info.fullTitle, "曜衡江苏快3计划全能版"_gbk);
  EXPECT_EQ(info.plannerConfiguration.size(), 194u);
  EXPECT_EQ(info.formulaList.size(), 163u);
  EXPECT_EQ(info.plannerNames.size(), 71u);
  // The two lines that keep their trailing space.
  EXPECT_NE(info.plannerConfiguration.find("个位定2码 \r\n"_gbk), std::string::npos);
  EXPECT_NE(info.plannerConfiguration.find("十位定4码 \r\n"_gbk), std::string::npos);
  // The last 12 bytes are CR LF plus five two-byte GBK characters, so the formula list ends on its
  // last name with no line break after it.
  EXPECT_EQ(info.formulaList.substr(info.formulaList.size() - 12), "\r\n二同号复选"_gbk);
}

}  // namespace
}  // namespace k3
