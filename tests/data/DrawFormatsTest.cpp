/*
 * Follows a draw list from a service reply to a history. extractRecentDrawsText cuts the escaped
 * draw text out of the reply, buildDrawTable splits it into rows at CR LF and columns at "|+|",
 * drawRecordFromRow turns a row into a DrawRecord, and createDrawHistory and insertNewestDraw keep
 * those records newest first. splitNewestDrawItems and fillDrawPair read the "| |"-separated
 * newest-draw text, and newestIssueNames matches an issue text against a stored draw. All
 * splitting works on GBK bytes, so a '|' that is the second byte of a character must not count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DrawFormats.h"
#include "data/DrawHistory.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using Texts = std::vector<std::string>;

// A "select_draw" reply as it arrives after the conversion to GBK.  Its "data" member is a
// JSON text inside a JSON string, so the inner quotes come escaped once and the CR LF between
// draws twice: `\\r\\n`.
const std::string& selectDrawReply() {
  return R"json({"errcode":0,"msg":"查詢成功","data":"{\"game\":\"江蘇快3\",\"count\":3,\"data\":\"20240315|+|041|+|2024-03-15 15:20:00|+|2,5,6|+|13\\r\\n20240315|+|040|+|2024-03-15 15:10:00|+|1,1,4|+|6\\r\\n20240315|+|039|+|2024-03-15 15:00:00|+|3,4,6|+|1034\"}"})json"_gbk;
}

// The inner draw text of selectDrawReply with both escape levels undone: three lines newest first,
// CR LF between them and none after the last.
const std::string kDrawsOfTheReply =
    "20240315|+|041|+|2024-03-15 15:20:00|+|2,5,6|+|13\r\n"
    "20240315|+|040|+|2024-03-15 15:10:00|+|1,1,4|+|6\r\n"
    "20240315|+|039|+|2024-03-15 15:00:00|+|3,4,6|+|1034";

// The first line of kDrawsOfTheReply as a record: issue prefix, issue, time and numbers as text,
// the fifth field as the integer drawValue.
const DrawRecord kDraw041{"20240315", "041", "2024-03-15 15:20:00", "2,5,6", 13};

// `count` well-formed lines, newest first, issues counting down from 082.
std::string drawsText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Adding 1000 before cutting the first digit pads the issue to three digits: i = 0 gives
    // "1082" and so "082", i = 49 gives "033".
    const std::string issue = std::to_string(1000 + 82 - i).substr(1);
    text += "20240315|+|" + issue + "|+|2024-03-15 22:10:00|+|1,2,3|+|" + std::to_string(i + 1) + "\r\n";
  }
  return text;
}

// EXPECT rather than ASSERT, so a refused text is reported and the test goes on with whatever
// buildDrawTable left in the table.
DrawTable tableOf(const std::string& text) {
  DrawTable table;
  EXPECT_TRUE(buildDrawTable(text, table)) << text;
  return table;
}

TEST(ExtractRecentDrawsText, CutsTheDrawsOutOfAServiceReply) {
  EXPECT_EQ(extractRecentDrawsText(selectDrawReply()), kDrawsOfTheReply);
}

TEST(ExtractRecentDrawsText, Cases) {
  struct Case {
    const char* name;
    std::string reply, draws;
  } cases[] = {
      {"line break", R"({"data":"{\"data\":\"A\\r\\nB\"}"})", "A\r\nB"},
      {"a single escape stays", R"({"data":"{\"data\":\"A\r\nB\"}"})", R"(A\r\nB)"},
      {"no draws", R"({"data":"{\"data\":\"\"}"})", ""},
      {"no draws member", R"({"data":"{\"rows\":\"A\"}"})", ""},
      {"no closing mark", R"({"data":"{\"data\":\"A)", ""},
      {"marks swapped", R"("}"{"data":"{\"data\":\"A)", ""},
      {"marks overlap", R"(data\"}")", ""},
      {"empty reply", "", ""},
      // 0x81 0x64 is one character whose second byte is 'd': no "data\" starts inside it.
      {"double-byte",
       "\x81"
       R"(data\":\"X\",\"data\":\"A\"}"})",
       "A"},
  };
  // The double-byte case needs the scan to step over whole characters: a byte-by-byte search would
  // find the first "data\"" and return "X".
  for (const auto& c : cases) EXPECT_EQ(extractRecentDrawsText(c.reply), c.draws) << c.name;
}

TEST(BuildDrawTable, OneRowPerLineOneColumnPerField) {
  const DrawTable table = tableOf(kDrawsOfTheReply);
  // Rows and columns count from 1, so cell(1, 2) is the issue field of the first line.
  ASSERT_EQ(table.rows(), 3);
  ASSERT_EQ(table.columns(), 5);
  EXPECT_EQ(table.cell(1, 2), "041");
  EXPECT_EQ(table.cell(2, 4), "1,1,4");
  EXPECT_EQ(table.cell(3, 5), "1034");
  // One trailing CR LF adds no empty row: the table equals the one built without it.
  EXPECT_EQ(tableOf(kDrawsOfTheReply + "\r\n"), table);

  const DrawTable fifty = tableOf(drawsText(50));
  EXPECT_EQ(fifty.rows(), 50);
  EXPECT_EQ(fifty.columns(), 5);
  // drawsText(50) ends with issue 1000 + 82 - 49 = 1033, cut to "033", in row 50.
  EXPECT_EQ(fifty.cell(50, 2), "033");
}

TEST(BuildDrawTable, ExtraFieldsBecomeColumnsAndChineseTextIsNotCut) {
  // 纜 ends in the byte '|': "纜+|+|" holds one separator, not two.
  const DrawTable table = tableOf("20240315|+|041|+|2024-03-15 15:20:00|+|2,5,6|+|13|+|纜+|+|大单\r\n"_gbk);
  ASSERT_EQ(table.columns(), 7);
  EXPECT_EQ(table.cell(1, 6), "纜+"_gbk);
  EXPECT_EQ(table.cell(1, 7), "大单"_gbk);
  // Columns past the fifth are kept in the table but drawRecordFromRow reads only the first five.
  EXPECT_EQ(drawRecordFromRow(table, 1), kDraw041);
}

TEST(BuildDrawTable, RejectsEmptyAndMalformedTextAndKeepsTheTable) {
  const std::string line = "20240315|+|041|+|2024-03-15 15:20:00|+|2,5,6|+|13";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only a line break", "\r\n"},
      {"four fields", "20240315|+|041|+|2024-03-15 15:20:00|+|2,5,6"},
      {"field counts differ", line + "\r\n" + line + "|+|extra"},
      {"short line after good ones", line + "\r\n" + line + "\r\n041|+|2,5,6"},
      {"empty line between draws", line + "\r\n\r\n" + line},
  };
  for (const auto& c : cases) {
    DrawTable table = tableOf(kDrawsOfTheReply);
    EXPECT_FALSE(buildDrawTable(c.text, table)) << c.name;
    // A refused text leaves the table as it was, not half rebuilt or emptied.
    EXPECT_EQ(table, tableOf(kDrawsOfTheReply)) << c.name;
  }
}

TEST(DrawTable, CellsOutsideTheTableReadEmptyAndRefuseWrites) {
  DrawTable table(2, 5);
  EXPECT_TRUE(table.setCell(2, 5, "x"));
  EXPECT_EQ(table.cell(2, 5), "x");
  // Each pair lies outside the 2 by 5 table: a zero, a negative, or one past the last row or
  // column.
  for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {3, 1}, {1, 6}, {-1, -1}}) {
    EXPECT_FALSE(table.setCell(row, column, "y")) << row << "," << column;
    EXPECT_EQ(table.cell(row, column), "") << row << "," << column;
  }
  // A negative row count or a zero column count yields a table with no rows.
  EXPECT_EQ(DrawTable(-1, 5).rows(), 0);
  EXPECT_EQ(DrawTable(3, 0).rows(), 0);
}

TEST(DrawRecordFromRow, FieldsInOrderAndDrawValueAsNumber) {
  const DrawTable table = tableOf(kDrawsOfTheReply);
  EXPECT_EQ(drawRecordFromRow(table, 1), kDraw041);
  EXPECT_EQ(drawRecordFromRow(table, 3).drawValue, 1034);
  // Rows outside the table yield a default DrawRecord, not an error.
  EXPECT_EQ(drawRecordFromRow(table, 0), DrawRecord{});
  EXPECT_EQ(drawRecordFromRow(table, 4), DrawRecord{});

  struct Case {
    std::string text;
    int value;
  } values[] = {{"13", 13}, {"0", 0}, {"", 0}, {"abc", 0}, {"-5", -5}, {"99999999999", 2147483647}};
  for (const auto& c : values) {
    DrawTable one(1, 5);
    one.setCell(1, 5, c.text);
    EXPECT_EQ(drawRecordFromRow(one, 1).drawValue, c.value) << c.text;
  }
}

TEST(SplitNewestDrawItems, Cases) {
  struct Case {
    std::string text;
    Texts items;
  } cases[] = {
      {"a| |b| |c", {"a", "b", "c"}},
      {"a| |b| |c| |", {"a", "b", "c"}},
      {"a| || |c", {"a", "", "c"}},
      {"a|+|b", {"a|+|b"}},
      {"", {}},
      // 亅 ends in the byte '|'.
      {"亅 |x| |y"_gbk, {"亅 |x"_gbk, "y"}},
  };
  // A trailing separator adds no empty item, but two separators in a row do; "|+|" is the table
  // separator, not this one.
  for (const auto& c : cases) EXPECT_EQ(splitNewestDrawItems(c.text), c.items) << c.text;
}

TEST(FillDrawPair, EightItemsFillLatestAndNext) {
  const std::string text =
      "20240315| |041| |2024-03-15 15:20:00| |2,5,6| |13| |20240315| |042| |2024-03-15 15:30:00| |";
  DrawPair pair;
  // next.numbers and next.drawValue are set beforehand to show that fillDrawPair leaves them
  // alone: the eight items give five fields for latest and only prefix, issue and time for next.
  pair.next.numbers = "kept";
  pair.next.drawValue = 7;
  ASSERT_TRUE(fillDrawPair(splitNewestDrawItems(text), pair));
  EXPECT_EQ(pair.latest, kDraw041);
  EXPECT_EQ(pair.next, (DrawRecord{"20240315", "042", "2024-03-15 15:30:00", "kept", 7}));
}

TEST(FillDrawPair, OtherItemCountsChangeNothing) {
  DrawPair pair;
  pair.latest = kDraw041;
  pair.next.issue = "042";
  for (std::size_t count : {0, 7, 9}) {
    DrawPair copy = pair;
    // Only exactly eight items fill the pair; 0, 7 and 9 return false and leave both records
    // untouched.
    EXPECT_FALSE(fillDrawPair(Texts(count, "1"), copy)) << count;
    EXPECT_EQ(copy.latest, pair.latest) << count;
    EXPECT_EQ(copy.next, pair.next) << count;
  }
}

// The newest-issue text names a draw by date and number: the same number a day of draws later
// is another draw.  A service that writes the number alone can only be matched by number.
TEST(NewestIssueNames, TheFullIssue) {
  const DrawRecord draw{"20261211", "041", "2026-12-11 15:20:00", "2,5,6", 13};
  struct Case {
    std::string text;
    bool names;
  } cases[] = {
      {"20261211041", true},  {"20261211041\r\n", true}, {" 20261211041 ", true}, {"041", true}, {"20261212041", false},
      {"20261211042", false}, {"20251211041", false},    {"1211041", false},      {"", false},   {"41", false},
      {"第041期"_gbk, false},
  };
  for (const auto& c : cases) EXPECT_EQ(newestIssueNames(c.text, draw), c.names) << c.text;
  // Before the first draw nothing is stored, and only an unread issue matches that.
  EXPECT_TRUE(newestIssueNames("", DrawRecord{}));
  EXPECT_FALSE(newestIssueNames("20261211041", DrawRecord{}));
}

TEST(DrawHistory, CreatedFromATableWithExactlyTheCountAskedFor) {
  struct Case {
    int rows, count, filled;
  } cases[] = {{50, 50, 50}, {30, 50, 30}, {60, 50, 50}, {3, 0, 0}};
  for (const auto& c : cases) {
    const DrawHistory history = createDrawHistory(tableOf(drawsText(c.rows)), c.count);
    ASSERT_EQ(history.size(), static_cast<std::size_t>(c.count)) << c.rows;
    for (int i = 0; i < c.count; ++i) {
      if (i < c.filled) {
        EXPECT_EQ(history[i].drawValue, i + 1) << c.rows << " rows, record " << i + 1;
      } else {
        EXPECT_EQ(history[i], DrawRecord{}) << c.rows << " rows, record " << i + 1;
      }
    }
  }
  // An empty table still gives the requested count of default records.
  EXPECT_EQ(createDrawHistory(DrawTable{}, 50), DrawHistory(50));
}

TEST(DrawHistory, ServiceReplyToHistoryNewestFirst) {
  DrawTable table;
  ASSERT_TRUE(buildDrawTable(extractRecentDrawsText(selectDrawReply()), table));
  const DrawHistory history = createDrawHistory(table, 50);
  ASSERT_EQ(history.size(), 50u);
  EXPECT_EQ(history[0], kDraw041);
  EXPECT_EQ(history[2].issue, "039");
  // The reply holds only three draws, so records from index 3 on stay default.
  EXPECT_EQ(history[3], DrawRecord{});
}

TEST(DrawHistory, NewDrawGoesToTheFrontAndNothingIsRemoved) {
  DrawHistory history = createDrawHistory(tableOf(drawsText(50)), 50);
  const DrawRecord oldest = history.back();
  DrawRecord draw = kDraw041;
  insertNewestDraw(history, draw);
  // Changing the caller's record after insertion does not reach the history, which keeps its own
  // copy.
  draw.issue = "changed";
  ASSERT_EQ(history.size(), 51u);
  EXPECT_EQ(history.front(), kDraw041);
  // The former newest draw, issue "082" from drawsText, moves to index 1, and the history grows to
  // 51 rather than dropping its oldest.
  EXPECT_EQ(history[1].issue, "082");
  EXPECT_EQ(history.back(), oldest);
}

}  // namespace
}  // namespace k3
