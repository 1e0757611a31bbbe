/*
 * Checks the CSV import and export of draws: that formatDrawCsv output parses back to the same
 * draws, that spreadsheet quirks are tolerated, and that every bad row is reported with its line
 * number while parsing goes on. It also tests parseNumbers, the separate parser for three dice
 * written with or without commas.
 */
#include <gtest/gtest.h>

#include "service/store/DrawCsv.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using test::makeDraw;

// The exact header that formatDrawCsv writes and that parseDrawCsv requires, apart from case and
// spaces.
constexpr const char* kHeader = "prefix,issue,draw_time,dice1,dice2,dice3\n";

TEST(DrawCsv, ReadsWhatItWrites) {
  const std::vector<Draw> draws = {makeDraw("20261210", 82, {6, 6, 6}), makeDraw("20261211", 1, {1, 2, 3}),
                                   makeDraw("20261211", 41, {2, 5, 6})};
  // Issues are written zero-padded to three digits, and the time follows from the issue: 001 is
  // 08:40, each issue adds ten minutes, so 041 is 15:20 and 082 is 22:10.
  const std::string text = formatDrawCsv(draws);
  EXPECT_EQ(text,
            "prefix,issue,draw_time,dice1,dice2,dice3\n"
            "20261210,082,2026-12-10 22:10:00,6,6,6\n"
            "20261211,001,2026-12-11 08:40:00,1,2,3\n"
            "20261211,041,2026-12-11 15:20:00,2,5,6\n");
  // The round trip must lose nothing: the parsed draws compare equal to the originals.
  const DrawCsvImport read = parseDrawCsv(text);
  EXPECT_TRUE(read.errors.empty());
  EXPECT_EQ(read.draws, draws);
}

TEST(DrawCsv, AcceptsWhatSpreadsheetsWrite) {
  // A BOM, CR LF, an upper-case header, spaces, issues without leading zeros, blank lines.
  const DrawCsvImport read = parseDrawCsv(
      "\xEF\xBB\xBFPrefix, Issue ,DRAW_TIME,dice1,dice2,dice3\r\n"
      "20261211, 41 ,2026-12-11 15:20:00, 2,5,6\r\n"
      "\r\n"
      "20261211,1,2026-12-11 08:40:00,1,1,2\r\n");
  ASSERT_TRUE(read.errors.empty()) << read.errors.front();
  ASSERT_EQ(read.draws.size(), 2u);
  EXPECT_EQ(read.draws[0], makeDraw("20261211", 41, {2, 5, 6}));
  EXPECT_EQ(read.draws[1].issueText(), "001");
  EXPECT_EQ(read.lines, (std::vector<int>{2, 4}));  // blank lines counted, for messages about a row
}

TEST(DrawCsv, ReportsEveryBadRowByLine) {
  struct Case {
    const char* row;
    const char* error;
  } cases[] = {
      {"20261211,041,2026-12-11 15:20:00,2,5,7", "line 2: dice3 must be 1..6, got '7'"},
      {"20261211,041,2026-12-11 15:20:00,0,5,6", "line 2: dice1 must be 1..6, got '0'"},
      {"20261211,041,2026-12-11 15:20:00,2,x,6", "line 2: dice2 must be 1..6, got 'x'"},
      {"20261211,083,2026-12-11 15:20:00,2,5,6", "line 2: issue must be 001..082, got '083'"},
      {"20261211,000,2026-12-11 15:20:00,2,5,6", "line 2: issue must be 001..082, got '000'"},
      {"20261211,-1,2026-12-11 15:20:00,2,5,6", "line 2: issue must be 001..082, got '-1'"},
      {"20261211,041,2026-12-11 15:20,2,5,6", "line 2: draw_time must be YYYY-MM-DD HH:MM:SS, got '2026-12-11 15:20'"},
      {"20261211,041,2026-12-12 15:20:00,2,5,6", "line 2: draw_time '2026-12-12 15:20:00' is not on the prefix's day"},
      {"20261311,041,2026-12-11 15:20:00,2,5,6", "line 2: prefix must be a date YYYYMMDD, got '20261311'"},
      {"20261211,041,2026-12-11 15:20:00,2,5", "line 2: expected 6 fields, found 5"},
      {"20261211,041,2026-12-11 15:20:00,2,5,6,1", "line 2: expected 6 fields, found 7"},
  };
  for (const auto& c : cases) {
    const DrawCsvImport read = parseDrawCsv(std::string(kHeader) + c.row + "\n");
    ASSERT_EQ(read.errors.size(), 1u) << c.row;
    EXPECT_EQ(read.errors[0], c.error);
  }
}

TEST(DrawCsv, CollectsAllErrorsAndRepeatedIssues) {
  // The second row has a bad die, and the third repeats issue 041 written as "41". Issues are
  // therefore compared as numbers.
  const DrawCsvImport read = parseDrawCsv(std::string(kHeader) +
                                          "20261211,041,2026-12-11 15:20:00,2,5,6\n"
                                          "20261211,042,2026-12-11 15:30:00,9,5,6\n"
                                          "20261211,41,2026-12-11 15:20:00,1,1,1\n");
  ASSERT_EQ(read.errors.size(), 2u);
  EXPECT_EQ(read.errors[0], "line 3: dice1 must be 1..6, got '9'");
  // The repeat is reported against the first line that used the issue, even though its dice
  // differ.
  EXPECT_EQ(read.errors[1], "line 4: issue 20261211-041 repeats line 2");
}

TEST(DrawCsv, RejectsAMissingOrWrongHeader) {
  // Empty text and text with only blank lines each produce exactly one error for the missing
  // header.
  EXPECT_EQ(parseDrawCsv("").errors.size(), 1u);
  EXPECT_EQ(parseDrawCsv("\n\n").errors.size(), 1u);
  // A file without a header has its first data row taken as the header, so it is refused as a
  // whole and yields no draws.
  const DrawCsvImport noHeader = parseDrawCsv("20261211,041,2026-12-11 15:20:00,2,5,6\n");
  ASSERT_EQ(noHeader.errors.size(), 1u);
  EXPECT_EQ(noHeader.errors[0], "line 1: the header must be prefix,issue,draw_time,dice1,dice2,dice3");
  EXPECT_TRUE(noHeader.draws.empty());
  // A header alone is a valid, empty history.
  const DrawCsvImport headerOnly = parseDrawCsv(kHeader);
  EXPECT_TRUE(headerOnly.errors.empty());
  EXPECT_TRUE(headerOnly.draws.empty());
}

// Dice may be written comma-separated or as three packed digits. Exactly three values of 1..6 are
// needed, and empty fields, stray commas, spaces and mixed forms such as "2,56" are refused.
TEST(DrawCsv, ParsesNumbers) {
  struct Case {
    const char* text;
    bool valid;
    std::array<int, 3> dice;
  } cases[] = {
      {"2,5,6", true, {2, 5, 6}}, {"256", true, {2, 5, 6}}, {"1,1,1", true, {1, 1, 1}}, {"2,5", false, {}},
      {"2,5,6,1", false, {}},     {"2,5,7", false, {}},     {"2,,5,6", false, {}},      {"2,56", false, {}},
      {",2,5,6", false, {}},      {"2,5,6,", false, {}},    {"2 5 6", false, {}},       {"", false, {}},
      {"0,5,6", false, {}},       {"2566", false, {}},
  };
  for (const auto& c : cases) {
    std::array<int, 3> dice{};
    EXPECT_EQ(parseNumbers(c.text, dice), c.valid) << c.text;
    // The output array is only compared when parsing succeeds, since on failure its contents are
    // not part of the contract.
    if (c.valid) {
      EXPECT_EQ(dice, c.dice) << c.text;
    }
  }
}

}  // namespace
}  // namespace k3::drawd
