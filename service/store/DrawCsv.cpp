/*
 * Reads and writes the CSV form of the draw history. parseDrawCsv walks the text line by line. The
 * first non-blank line must be the header, and a mismatch stops the parse at once. After that,
 * every row goes through readRow and a duplicate check on (prefix, issue), and every bad row adds
 * an error instead of stopping. formatDrawCsv writes the same header and columns, and parseNumbers
 * reads one dice triple on its own.
 */
#include "service/store/DrawCsv.h"

#include <algorithm>
#include <map>

#include "service/draws/BeijingTime.h"
#include "service/draws/IssueSchedule.h"
#include "text/AsciiCase.h"

namespace k3::drawd {
namespace {

// Besides blanks, a trailing '\r' is dropped, so CRLF files read like LF ones.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Always gives at least one field; "a,,b" gives three, and a trailing comma adds an empty last
// field, so a 6-field row with a trailing comma counts 7.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(
        trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// A small positive decimal number; -1 when the text is not one.
int smallNumber(std::string_view text) {
  // At most three digits and no sign: "082" gives 82, while "", "+1" and "1000" give -1.
  if (text.empty() || text.size() > 3) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out(1, '\'');
  out += text.substr(0, kShown);
  if (text.size() > kShown) out += "...";
  out += '\'';
  return out;
}

// The draw of one row, or the reason it is not one.
std::string readRow(const std::vector<std::string_view>& fields, Draw& draw) {
  // The count is checked first, so fields 0..5 exist below.
  if (fields.size() != 6) return "expected 6 fields, found " + std::to_string(fields.size());
  const auto date = parseDatePrefix(fields[0]);
  if (!date) return "prefix must be a date YYYYMMDD, got " + quoted(fields[0]);
  const int issue = smallNumber(fields[1]);
  if (issue < 1 || issue > kIssuesPerDay) return "issue must be 001..082, got " + quoted(fields[1]);
  const auto time = parseDateTime(fields[2]);
  if (!time) return "draw_time must be YYYY-MM-DD HH:MM:SS, got " + quoted(fields[2]);
  if (!(time->date == *date)) return "draw_time " + quoted(fields[2]) + " is not on the prefix's day";
  for (int i = 0; i < 3; ++i) {
    const int die = smallNumber(fields[3 + i]);
    if (die < 1 || die > 6) return "dice" + std::to_string(i + 1) + " must be 1..6, got " + quoted(fields[3 + i]);
    // The dice are written before every check has passed; the caller keeps the draw only when the
    // returned reason is empty.
    draw.dice[i] = die;
  }
  draw.prefix = std::string(fields[0]);
  draw.issue = issue;
  draw.drawTime = std::string(fields[2]);
  return {};
}

}  // namespace

DrawCsvImport parseDrawCsv(std::string_view text) {
  DrawCsvImport result;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // spreadsheets write a BOM
  std::map<std::pair<std::string, int>, int> lineOfIssue;
  bool headerSeen = false;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without '\n' ends at the text's end; start then passes the size and ends the
    // loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    // Blank lines are skipped but still counted, so error line numbers match the file.
    if (line.empty()) continue;
    if (!headerSeen) {
      headerSeen = true;
      const auto fields = splitFields(line);
      const auto expected = splitFields(kDrawCsvHeader);
      // Both ranges are compared, so an extra or missing column also fails; names are compared
      // ignoring case.
      if (!std::equal(fields.begin(), fields.end(), expected.begin(), expected.end(), equalsIgnoringCase)) {
        result.errors.push_back("line " + std::to_string(lineNumber) + ": the header must be " +
                                std::string(kDrawCsvHeader));
        return result;
      }
      continue;
    }
    Draw draw;
    const std::string problem = readRow(splitFields(line), draw);
    if (!problem.empty()) {
      result.errors.push_back("line " + std::to_string(lineNumber) + ": " + problem);
      continue;
    }
    // The first line of each (prefix, issue) is remembered; a later repeat is reported against it
    // and not added.
    const auto [it, inserted] = lineOfIssue.try_emplace({draw.prefix, draw.issue}, lineNumber);
    if (!inserted) {
      result.errors.push_back("line " + std::to_string(lineNumber) + ": issue " + draw.prefix + "-" + draw.issueText() +
                              " repeats line " + std::to_string(it->second));
      continue;
    }
    result.draws.push_back(std::move(draw));
    // lines stays parallel to draws: the same index is the same draw.
    result.lines.push_back(lineNumber);
  }
  // Reached only when the text held no non-blank line.
  if (!headerSeen) result.errors.push_back("the file is empty: expected the header " + std::string(kDrawCsvHeader));
  return result;
}

std::string formatDrawCsv(const std::vector<Draw>& draws) {
  std::string text(kDrawCsvHeader);
  text += '\n';
  for (const Draw& draw : draws) {
    text += draw.prefix + ',' + draw.issueText() + ',' + draw.drawTime;
    for (int die : draw.dice) text += ',' + std::to_string(die);
    text += '\n';
  }
  return text;
}

// A comma anywhere selects the separated form, where dice and commas must alternate. For "2,5,6",
// each die clears expectDigit and each comma sets it again, ending with false. For "256",
// expectDigit stays true throughout.
bool parseNumbers(std::string_view text, std::array<int, 3>& dice) {
  std::array<int, 3> read{};
  std::size_t count = 0;
  bool expectDigit = true;
  for (char c : text) {
    if (c >= '1' && c <= '6' && expectDigit) {
      if (count == 3) return false;
      read[count++] = c - '0';
      // With separators every die is followed by one; without, digits follow each other.
      expectDigit = text.find(',') == std::string_view::npos;
    } else if (c == ',' && !expectDigit) {
      expectDigit = true;
    } else {
      return false;
    }
  }
  // "2,5,6," ends expecting a digit in the separated form and fails; "2566" has already failed at
  // its fourth die.
  if (count != 3 || (expectDigit && text.find(',') != std::string_view::npos)) return false;
  // dice is left as it was on every failure.
  dice = read;
  return true;
}

}  // namespace k3::drawd
