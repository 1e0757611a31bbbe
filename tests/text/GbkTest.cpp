#include <gtest/gtest.h>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

TEST(Gbk, LiteralsAreCodePage936Bytes) {
  EXPECT_EQ("和值大小"_gbk, "\xBA\xCD\xD6\xB5\xB4\xF3\xD0\xA1");
  EXPECT_EQ("曜衡江苏快3全能版"_gbk.size(), 17u);
  EXPECT_EQ("3|+|\r\n"_gbk, "3|+|\r\n");
  EXPECT_EQ("€"_gbk, "\x80");
  EXPECT_EQ("（）【】→……"_gbk.size(), 14u);
}

TEST(Gbk, RunTimeConversionAgreesWithLiterals) {
  const char* samples[] = {"红马计划", "第【", "】期 开奖号码【", "<042期-2,5,6>→中", "类_文本矩阵操作:", "正在开奖……"};
  const std::string gbk[] = {"红马计划"_gbk,         "第【"_gbk,      "】期 开奖号码【"_gbk, "<042期-2,5,6>→中"_gbk,
                             "类_文本矩阵操作:"_gbk, "正在开奖……"_gbk};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(utf8ToGbk(samples[i]), gbk[i]) << samples[i];
    EXPECT_EQ(gbkToUtf8(gbk[i]), samples[i]);
    EXPECT_EQ(utf16ToGbk(gbkToUtf16(gbk[i])), gbk[i]);
  }
}

TEST(Gbk, EveryDoubleByteCharacterRoundTrips) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;  // never a second byte
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string wide = gbkToUtf16(bytes);
      if (wide == u"\uFFFD") continue;
      ++characters;
      ASSERT_EQ(wide.size(), 1u);
      ASSERT_EQ(utf16ToGbk(wide), bytes) << lead << " " << trail;
    }
  }
  EXPECT_GT(characters, 21000);
}

TEST(Gbk, MarkedConversionWritesWhatGbkLacksAsItsCodePoint) {
  struct Case {
    std::u16string utf16;
    std::string gbk;
  };
  const Case cases[] = {
      {u"快3交流群", "快3交流群"_gbk},
      {u"彩票群?", "彩票群?"_gbk},                     // a real question mark stays one
      {u"彩票群\U0001F600", "彩票群〔U+1F600〕"_gbk},  // a pair of surrogates is one character
      {u"彩票群\U0001F3B2", "彩票群〔U+1F3B2〕"_gbk},
      {u"\u0151t\u0151", "〔U+0151〕t〔U+0151〕"_gbk},
      {u"a\xD83D"
       u"b",
       "a〔U+D83D〕b"_gbk},  // a lone surrogate
      {u"\xDC00", "〔U+DC00〕"_gbk},
      {u"〔U+1F600〕", "〔U+3014〕U+1F600〕"_gbk},  // the mark's own form in a title
      {u"〔群〕", "〔群〕"_gbk},
      {u"〔U", "〔U"_gbk},
      {u"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16ToGbkMarked(c.utf16), c.gbk) << c.gbk;
    EXPECT_EQ(gbkMarkedToUtf16(c.gbk), c.utf16) << c.gbk;
  }
}

TEST(Gbk, MarkedTextReadBackLeavesWhatIsNoMarkAlone) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"〔U+12〕"_gbk, u"〔U+12〕"},            // too few digits
      {"〔U+1234567〕"_gbk, u"〔U+1234567〕"},  // too many
      {"〔U+00e9〕"_gbk, u"〔U+00e9〕"},        // lower case is not written
      {"〔U+110000〕"_gbk, u"〔U+110000〕"},    // beyond Unicode
      {"〔U+1F600"_gbk, u"〔U+1F600"},          // not closed
      {"〔〔U+1F600〕"_gbk, u"〔\U0001F600"},   // a literal 〔 before a mark
  };
  for (const auto& [gbk, utf16] : cases) EXPECT_EQ(gbkMarkedToUtf16(gbk), utf16) << gbkToUtf8(gbk);
}

TEST(Gbk, MalformedInputIsReplacedNotDropped) {
  EXPECT_EQ(gbkToUtf8("a\xFF"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(gbkToUtf8("x\xB0"), "x\xEF\xBF\xBD");  // lead byte at the end
  EXPECT_EQ(gbkToUtf8("\xB0\x0A"
                      "c"),
            "\xEF\xBF\xBD\nc");                   // lead byte before a line feed
  EXPECT_EQ(utf8ToGbk("a\xC3"), "a?");            // cut-off sequence
  EXPECT_EQ(utf8ToGbk("\xC0\xAF"), "??");         // overlong '/'
  EXPECT_EQ(utf8ToGbk("\xF0\x9F\x98\x80"), "?");  // outside the basic plane
  EXPECT_EQ(utf8ToGbk("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(utf16ToGbk(u"\xD83D\xDE00x"), "?x");
  EXPECT_EQ(utf16ToGbk(std::u16string(1, u'\xDC00')), "?");
}

}  // namespace
}  // namespace k3
