#include "data/DrawFormats.h"

#include <cstddef>
#include <utility>

#include "text/Cp936.h"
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
  const std::size_t first = start + kDrawsStartLength;
  // The draws end at the escaping backslash before `"}"`; the marks overlap or are swapped in
  // a broken reply, and then there is nothing between them.
  if (end < first + 1) return {};
  return gbkReplaceAll(reply.substr(first, end - 1 - first), kEscapedLineBreak, kLineBreak);
}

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

std::string issueFromNewestIssueText(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  // GBK cannot be read backwards, so walk the characters from the start.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(at);
    const bool pair = cp936::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
                      cp936::isTrailByte(static_cast<unsigned char>(text[at + 1]));
    at += pair ? 2 : 1;
  }
  if (starts.size() <= kIssueLength) return std::string(text);
  return std::string(text.substr(starts[starts.size() - kIssueLength]));
}

}  // namespace k3
