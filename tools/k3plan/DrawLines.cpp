/*
 * Reads draw-history text line by line, checks each non-empty line's five fields, and builds a
 * newest-first history, or an error naming the first refused line. The checks run on the UTF-8
 * line, since the fields they test are ASCII; each line that passes is converted to GBK and split
 * again to make the stored record. The duplicate and order checks share a map of ordinals to line
 * numbers and the ordinal of the last draw read. lineExcerpt quotes the refused line in the error.
 */
#include "tools/k3plan/DrawLines.h"

#include <cstdint>
#include <map>
#include <optional>

#include "text/Gbk.h"
#include "text/GbkString.h"
#include "plan/IssueOrder.h"

namespace k3 {
namespace {

constexpr char kFieldSeparator[] = "|+|";

// Length of the UTF-8 sequence starting at `at`, 0 when it is broken.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Classifies the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A lone
  // continuation byte or a lead of 0xF8 or above gives 0. For example, 0xE4 >> 4 is 0xE, which
  // gives 3.
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    // Each following byte must have the form 10xxxxxx; one that does not makes the whole sequence
    // broken.
    if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) return 0;
  }
  return length;
}

bool isDie(const std::string& text) { return text.size() == 1 && text[0] >= '1' && text[0] <= '6'; }

bool isDecimal(const std::string& text) {
  // Allowing at most nine digits means any accepted value fits in a 32-bit int.
  return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Empty when the fields make a draw; otherwise what is wrong with them.
std::string drawProblem(const std::vector<std::string>& fields) {
  if (!isDatePrefix(fields[0])) return "the prefix '" + fields[0] + "' is not a date YYYYMMDD";
  if (!isIssueOfDay(fields[1])) return "the issue '" + fields[1] + "' is not a three-digit issue 001 to 082";
  const std::vector<std::string> dice = gbkSplit(fields[3], ",");
  if (dice.size() != 3 || !isDie(dice[0]) || !isDie(dice[1]) || !isDie(dice[2]))
    return "the numbers '" + fields[3] + "' are not three dice 1 to 6 separated by commas";
  // Each die has already passed isDie, so the sum is between 3 and 18; "1,5,6" passes only with
  // the value "12".
  const int sum = (dice[0][0] - '0') + (dice[1][0] - '0') + (dice[2][0] - '0');
  if (!isDecimal(fields[4]) || toInt(fields[4]) != sum)
    return "the value '" + fields[4] + "' is not the sum of the dice, " + std::to_string(sum);
  return {};
}

}  // namespace

std::string lineExcerpt(const std::string& utf8Line, std::size_t limit) {
  std::string excerpt;
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < utf8Line.size()) {
    // The limit counts characters, not bytes, and "..." is added only when text remains after the
    // limit. A broken byte counts as one character and shows as '?'.
    if (characters == limit) return excerpt + "...";
    const std::size_t length = sequenceLength(utf8Line, at);
    const auto byte = static_cast<unsigned char>(utf8Line[at]);
    if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
      excerpt += '?';
      at += length == 0 ? 1 : length;
    } else {
      excerpt.append(utf8Line, at, length);
      at += length;
    }
    ++characters;
  }
  return excerpt;
}

DrawLinesResult parseDrawLines(const std::string& utf8Text) {
  DrawLinesResult result;
  std::string text = utf8Text;
  // Removing the byte-order mark lets the first field start with the date digits.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte-order mark from Windows editors
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  std::optional<std::int64_t> previous;  // ordinal of the last draw read
  std::size_t previousLine = 0;
  std::map<std::int64_t, std::size_t> linesOfDraws;
  bool anyDraw = false;
  const auto refuse = [&result](std::size_t number, const std::string& line, const std::string& why) {
    result.history.clear();
    result.error = "line " + std::to_string(number) + ": " + why + ": " + lineExcerpt(line);
    return result;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped, but they still advance lineNumber, so errors name the real line.
    if (line.empty()) continue;
    // The checks read the UTF-8 line: every field that matters is ASCII.
    const std::vector<std::string> fields = gbkSplit(line, kFieldSeparator);
    if (fields.size() != 5) {
      return refuse(
          lineNumber, line,
          std::to_string(fields.size()) + " fields, a draw needs 5 (prefix|+|issue|+|time|+|numbers|+|value)");
    }
    // An empty record skips every check, including the order and duplicate checks, and it does not
    // set anyDraw.
    const bool emptyRecord = fields[3].empty() && fields[4] == "0";
    if (!emptyRecord) {
      if (const std::string problem = drawProblem(fields); !problem.empty()) return refuse(lineNumber, line, problem);
      const std::int64_t ordinal = *issueOrdinal(fields[0], fields[1]);
      if (const auto seen = linesOfDraws.find(ordinal); seen != linesOfDraws.end())
        return refuse(lineNumber, line, "the issue comes twice, first on line " + std::to_string(seen->second));
      // Ordinals must fall strictly. An equal ordinal has already been refused as a duplicate, so
      // only a newer draw reaches this check, and the error names the line of the last draw that
      // passed.
      if (previous && ordinal > *previous) {
        return refuse(lineNumber, line,
                      "the draw is newer than the one on line " + std::to_string(previousLine) + " (newest first)");
      }
      previous = ordinal;
      previousLine = lineNumber;
      linesOfDraws.emplace(ordinal, lineNumber);
      anyDraw = true;
    }
    // The record is split again from the GBK form, so its texts are stored in GBK.
    const std::vector<std::string> gbk = gbkSplit(utf8ToGbk(line), kFieldSeparator);
    result.history.push_back(DrawRecord{gbk[0], gbk[1], gbk[2], gbk[3], toInt(gbk[4])});
  }
  // Records kept so far are cleared when no real draw was read. lineNumber is 0 only when the
  // text, after any byte-order mark, is empty.
  if (!anyDraw) {
    result.history.clear();
    result.error = lineNumber == 0 ? "no draws: the text is empty" : "no draws: only empty lines or empty records";
  }
  return result;
}

}  // namespace k3
