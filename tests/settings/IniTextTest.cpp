// The INI editor on GBK bytes: what other INI readers see after an edit, and what it reads
// from files written by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/IniText.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// Each case starts from `before`, makes one setValue call and compares the whole text, so any
// change to a comment, a blank line, another section or a line ending also fails the case.
TEST(IniText, EditsKeepEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
  } cases[] = {
      {"a new file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"a new section after the others", "[A]\r\nx=1\r\n", "S", "k", "v", "[A]\r\nx=1\r\n[S]\r\nk=v\r\n"},
      {"a value replaced in place", "; note\r\n[S]\r\na=1\r\nk=old\r\nb=2\r\n", "S", "k", "new",
       "; note\r\n[S]\r\na=1\r\nk=new\r\nb=2\r\n"},
      {"a new key before the blank line that ends its section", "[S]\r\na=1\r\n\r\n[T]\r\nk=t\r\n", "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nk=t\r\n"},
      {"a key of the same name in another section is not touched", "[T]\r\nk=t\r\n[S]\r\n", "S", "k", "v",
       "[T]\r\nk=t\r\n[S]\r\nk=v\r\n"},
      {"LF line ends become CR LF, the last line gets one", "[S]\nk=1\n[T]\nx=2", "S", "k", "2",
       "[S]\r\nk=2\r\n[T]\r\nx=2\r\n"},
      {"names match in any case of ASCII letters", "[Settings]\r\nKey=1\r\n", "settings", "KEY", "2",
       "[Settings]\r\nKEY=2\r\n"},
      {"an empty value", "[S]\r\nk=1\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
      {"a value is written byte for byte", "", "曜衡江苏快3全能版"_gbk, "公式期数"_gbk, " \"真\" "_gbk,
       "[曜衡江苏快3全能版]\r\n公式期数= \"真\" \r\n"_gbk},
  };
  // A fresh IniText per case keeps the cases independent.
  for (const Case& c : cases) {
    IniText ini(c.before);
    ini.setValue(c.section, c.key, c.value);
    EXPECT_EQ(ini.text(), c.after) << c.name;
  }
}

// Each line here tests one reading rule. Keys and values are trimmed. One matching pair of quotes
// is stripped, but a lone quote is kept. Comment lines are never keys. The first of two equal keys
// wins. Only the first section of a name is searched. Keys before any header belong to no section.
TEST(IniText, ReadsValuesAsTheProfileFunctionsDo) {
  const IniText ini(
      "top=outside any section\r\n"
      "[ S ]\r\n"
      "  spaced  =  a b  \r\n"
      "quoted=\"q\"\r\n"
      "single='s'\r\n"
      "lonely=\"\r\n"
      ";hidden=comment\r\n"
      "twice=first\r\n"
      "twice=second\r\n"
      "[S]\r\n"
      "later=second section of the same name\r\n");
  // nullopt means the key is absent, which is different from a key with an empty value.
  const struct {
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"spaced", "a b"},  {"quoted", "q"},          {"single", "s"},
      {"lonely", "\""},   {"hidden", std::nullopt}, {";hidden", std::nullopt},
      {"twice", "first"}, {"later", std::nullopt},  {"top", std::nullopt},
  };
  // All lookups go to "S", and "[ S ]" matches it because the header name is trimmed too.
  for (const auto& c : cases) EXPECT_EQ(ini.value("S", c.key), c.value) << c.key;
  EXPECT_EQ(ini.value("T", "spaced"), std::nullopt);
}

// keys() lists a section's keys in file order, duplicates included, and skips comment lines.
// removeKey drops every line of that key in the section only, and does nothing for an unknown key
// or section.
TEST(IniText, KeysAreListedAndRemovedWithinTheirSection) {
  IniText ini(
      "[S]\r\n"
      "; a note\r\n"
      "1=a\r\n"
      "2=b\r\n"
      "1=again\r\n"
      "\r\n"
      "[T]\r\n"
      "1=t\r\n");
  EXPECT_EQ(ini.keys("s"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(ini.keys("missing"), std::vector<std::string>{});
  ini.removeKey("S", "1");
  ini.removeKey("S", "9");
  ini.removeKey("missing", "1");
  EXPECT_EQ(ini.text(), "[S]\r\n; a note\r\n2=b\r\n\r\n[T]\r\n1=t\r\n");
}

TEST(IniText, ChineseNamesMatchExactly) {
  // 丄 and 乤 differ only in a second byte that looks like 'A' and 'a'; 乚 ends in ']'.
  IniText ini;
  // A compare that folds ASCII case byte by byte would merge these two keys. A header scan that
  // stops at the first ']' byte would cut the section name, so names must be read as whole GBK
  // pairs.
  ini.setValue("乚组"_gbk, "丄"_gbk, "1");
  ini.setValue("乚组"_gbk, "乤"_gbk, "2");
  EXPECT_EQ(ini.text(), "[乚组]\r\n丄=1\r\n乤=2\r\n"_gbk);
  EXPECT_EQ(ini.value("乚组"_gbk, "丄"_gbk), "1");
  EXPECT_EQ(ini.value("乚组"_gbk, "乤"_gbk), "2");
  // Parsing the written text from scratch shows that the header and keys read back whole.
  EXPECT_EQ(IniText(ini.text()).value("乚组"_gbk, "乤"_gbk), "2");
}

}  // namespace
}  // namespace k3
