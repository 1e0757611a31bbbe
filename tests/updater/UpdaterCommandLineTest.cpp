// The command line that starts the updater: the usual five texts unquoted, joined by single
// spaces; quotes only where an argument would otherwise come back split or changed.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "updater/UpdaterCommandLine.h"

namespace k3 {
namespace {

TEST(UpdaterCommandLine, TheUsualLineIsTheFiveTextsJoinedBySpaces) {
  const UpdaterArguments arguments{"曜衡江苏快3全能版"_gbk, "1.46", "1.5", "http://127.0.0.1:19200/download/k3.exe",
                                   "曜衡江苏快3计划全能版.exe"_gbk};
  EXPECT_EQ(updaterCommandLine(arguments),
            u"曜衡江苏快3全能版 1.46 1.5 http://127.0.0.1:19200/download/k3.exe 曜衡江苏快3计划全能版.exe");
}

TEST(UpdaterCommandLine, AnEmptyAddressStaysAnArgument) {
  const UpdaterArguments arguments{"a", "1.46", "1.5", "", "b.exe"};
  EXPECT_EQ(updaterCommandLine(arguments), u"a 1.46 1.5 \"\" b.exe");
}

TEST(UpdaterCommandLine, QuotesWhatTheSplittingWouldChange) {
  const struct {
    std::u16string argument;
    std::u16string quoted;
  } cases[] = {
      {u"plain", u"plain"},
      {u"", u"\"\""},
      {u"two words", u"\"two words\""},
      {u"tab\there", u"\"tab\there\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"a\"b", u"\"a\\\"b\""},
      // Backslashes count only before a quote.
      {u"C:\\dir\\x.exe", u"C:\\dir\\x.exe"},
      {u"C:\\my dir\\", u"\"C:\\my dir\\\\\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},
      {u"a\\\\ b", u"\"a\\\\ b\""},
      {u"曜衡 江苏", u"\"曜衡 江苏\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteCommandLineArgument(c.argument), c.quoted);
  }
}

}  // namespace
}  // namespace k3
