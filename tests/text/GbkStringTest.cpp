#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

using Pieces = std::vector<std::string>;

TEST(GbkString, SplitRule) {
  struct Case {
    std::string text, separator;
    Pieces pieces;
  } cases[] = {
      {"", " ", {}},
      {"a b", " ", {"a", "b"}},
      {"a  b", " ", {"a", "", "b"}},
      {"a b ", " ", {"a", "b"}},
      {"a b  ", " ", {"a", "b", ""}},
      {" a", " ", {"", "a"}},
      {"abc", "", {"abc"}},
      {"1\r\n2\r\n", "\r\n", {"1", "2"}},
      {"1|+|2| |3", "|+|", {"1", "2| |3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(gbkSplit(c.text, c.separator), c.pieces) << c.text;
}

TEST(GbkString, SeparatorNeverMatchesInsideACharacter) {
  // 0x81 0x7C and 0x95 0x5C are characters whose second byte is '|' and '\\'.
  EXPECT_EQ(gbkSplit("\x81|+|a|+|b", "|+|"), (Pieces{"\x81|+|a", "b"}));
  EXPECT_EQ(gbkFind("\x95\\x\\", "\\"), 3u);
  EXPECT_EQ(gbkReplaceAll("\x81|x|", "|", "/"), "\x81|x/");
  // A lead byte followed by a byte that cannot end a character stands alone.
  EXPECT_EQ(gbkFindLast("a\"}\"\x81\"}\"", "\"}\""), 5u);
  // After a two-byte match the search goes on from the next character: 0xC6 0xDA across
  // the characters 0xB0 0xC6 and 0xDA 0x41 is no match.
  EXPECT_EQ(gbkFindLast("\xC6\xDA\xB0\xC6\xDA\x41", "\xC6\xDA"), 0u);
  EXPECT_EQ(gbkFindLast("\xC6\xDA\xC6\xDA", "\xC6\xDA"), 2u);
}

TEST(GbkString, ChineseSeparators) {
  EXPECT_EQ(gbkSplit("红马计划 超神计划"_gbk, " "), (Pieces{"红马计划"_gbk, "超神计划"_gbk}));
  EXPECT_EQ(gbkReplaceAll("a\\\\r\\\\nb\\\\r\\\\n", "\\\\r\\\\n", "\r\n"), "a\r\nb\r\n");
}

TEST(GbkString, ToInt) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42}, {"042", 42}, {" 7x", 7}, {"-3", -3}, {"", 0}, {"abc", 0}, {"99999999999", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(toInt(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace k3
