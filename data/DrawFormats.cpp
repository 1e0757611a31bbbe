/*
 * Parses the data service's text replies into draw records. extractRecentDrawsText cuts the
 * recent-draws block out of a reply and turns its escaped line breaks into real ones.
 * buildDrawTable splits that text into rows and fields, and drawRecordFromRow reads one row back
 * as a record. The newest-draw reply is split on "| |" into the current and next draw by
 * splitNewestDrawItems and fillDrawPair, and newestIssueNames checks whether an issue text names a
 * given draw.
 */
#include "data/DrawFormats.h"

#include <cstddef>
#include <utility>

#include "text/GbkString.h"

namespace k3 {
namespace {

constexpr std::string_view kDrawsStart = "data\\";
// "data\" is followed by quote, colon, backslash, quote before the first draw.
constexpr std::size_t kDrawsStartLength = kDrawsStart.size() + 4;
constexpr std::string_view kDrawsEnd = "\"}\"";
constexpr std::string_view kEscapedLineBreak = "\\\\r\\\\n";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kFieldSeparator = "|+|";
constexpr std::string_view kItemSeparator = "| |";
constexpr std::size_t kRecordFields = 5;
constexpr std::size_t kNewestDrawItems = 8;
constexpr std::size_t kIssueLength = 3;

}  // namespace

std::string extractRecentDrawsText(std::string_view reply) {
  const std::size_t start = gbkFind(reply, kDrawsStart);
  const std::size_t end = gbkFindLast(reply, kDrawsEnd);
  if (start == kNotFound || end == kNotFound) return {};
  // The draws start 9 characters after the match of "data\", past the four characters that follow
  // it.
  const std::size_t first = start + kDrawsStartLength;
  // The draws end at the escaping backslash before `"}"`; the marks overlap or are swapped in
  // a broken reply, and then there is nothing between them.
  if (end < first + 1) return {};
  // Leaves out the backslash before `"}"`; for example, first 19 and end 30 take the 10 characters
  // at 19 to 28.
  return gbkReplaceAll(reply.substr(first, end - 1 - first), kEscapedLineBreak, kLineBreak);
}

// Each line needs at least five fields and the same count as the first line; on any failure the
// table is left untouched, and cells are numbered from 1.
bool buildDrawTable(std::string_view text, DrawTable& table) {
  if (text.empty()) return false;
  std::vector<std::vector<std::string>> lines;
  for (const std::string& line : gbkSplit(text, kLineBreak)) {
    lines.push_back(gbkSplit(line, kFieldSeparator));
    if (lines.back().size() < kRecordFields || lines.back().size() != lines.front().size()) return false;
  }
  DrawTable built(static_cast<int>(lines.size()), static_cast<int>(lines.front().size()));
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      built.setCell(static_cast<int>(row + 1), static_cast<int>(column + 1), std::move(lines[row][column]));
    }
  }
  table = std::move(built);
  return true;
}

// A row outside 1 to rows() gives an empty record.
DrawRecord drawRecordFromRow(const DrawTable& table, int row) {
  if (row < 1 || row > table.rows()) return {};
  return DrawRecord{
      .issuePrefix = table.cell(row, 1),
      .issue = table.cell(row, 2),
      .drawTime = table.cell(row, 3),
      .numbers = table.cell(row, 4),
      .drawValue = toInt(table.cell(row, 5)),
  };
}

std::vector<std::string> splitNewestDrawItems(std::string_view text) { return gbkSplit(text, kItemSeparator); }

// Exactly eight items are needed; the next draw's numbers and value keep what they held.
bool fillDrawPair(const std::vector<std::string>& items, DrawPair& pair) {
  if (items.size() != kNewestDrawItems) return false;
  pair.latest = DrawRecord{
      .issuePrefix = items[0],
      .issue = items[1],
      .drawTime = items[2],
      .numbers = items[3],
      .drawValue = toInt(items[4]),
  };
  pair.next.issuePrefix = items[5];
  pair.next.issue = items[6];
  pair.next.drawTime = items[7];
  return true;
}

bool newestIssueNames(std::string_view text, const DrawRecord& draw) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  // One to three characters compare with the issue alone, so "042" names the draw, and so does
  // "20261211042" with prefix "20261211".
  if (text.size() <= kIssueLength && !text.empty()) return text == draw.issue;
  // The same number a day of draws later is another draw: the date counts as much.
  return text.size() == draw.issuePrefix.size() + draw.issue.size() && text.starts_with(draw.issuePrefix) &&
         text.ends_with(draw.issue);
}

}  // namespace k3
