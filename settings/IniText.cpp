/*
 * Holds an INI text as a list of lines and reads or edits keys in place, so untouched lines,
 * comments and blank lines are written back as they were. The constructor splits the text into
 * lines. findSection gives the span from a header to the next header, and findKey searches only
 * inside that span; value, setValue and removeKey build on both. Section and key names match ASCII
 * letters in any case and GBK characters byte for byte. text() joins the lines again, each ending
 * in CRLF.
 */
#include "settings/IniText.h"

#include "text/GbkString.h"

namespace k3 {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters match in any case; the two bytes of a Chinese character match exactly, since
// their second byte may fall in the range of the ASCII letters.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (foldAscii(a[i]) != foldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// The name of a section header line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
  // Blanks around the bracket and the name are ignored, and a header without ']' takes the rest of
  // the line: "[ Main " gives "Main".
  line = trimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const std::size_t close = gbkFind(line, "]");
  return trimBlanks(close == kNotFound ? line : line.substr(0, close));
}

// The key of a "key=value" line; '=' never occurs inside a GBK character.
std::optional<std::string_view> keyName(std::string_view line) {
  const std::string_view trimmed = trimBlanks(line);
  // A line whose first non-blank is ';' is a comment even if it holds '='.
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimBlanks(line.substr(0, equals));
}

}  // namespace

IniText::IniText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // A '\n' at the very end adds no empty line, since start then equals the size; "a\r\nb" and
    // "a\nb\n" both give the lines a and b.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The CR of a CRLF ending is dropped here and added back by text().
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

std::optional<IniText::Span> IniText::findSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(lines_[i]);
    // Only the first header with the name counts; its span ends at the next header line or at the
    // end of the text.
    if (!name || !sameName(*name, trimBlanks(section))) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !sectionName(lines_[end])) ++end;
    return Span{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::findKey(const Span& span, std::string_view key) const {
  // Starts after the header; the first matching key in the span wins.
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = keyName(lines_[i]);
    if (name && sameName(*name, trimBlanks(key))) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view key) const {
  const auto span = findSection(section);
  if (!span) return std::nullopt;
  const auto line = findKey(*span, key);
  if (!line) return std::nullopt;
  const std::string& text = lines_[*line];
  // Everything after the first '=' is the value, so "url=a=b" reads "a=b"; one pair of matching
  // quotes around it is removed.
  std::string_view value = trimBlanks(std::string_view(text).substr(text.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

void IniText::setValue(std::string_view section, std::string_view key, std::string_view value) {
  // The value is stored as given, without quoting or trimming.
  std::string line = std::string(trimBlanks(key)) + "=" + std::string(value);
  const auto span = findSection(section);
  // A missing section is appended at the end of the text with the key as its only line.
  if (!span) {
    std::string header(1, '[');
    header.append(trimBlanks(section)).push_back(']');
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
    return;
  }
  if (const auto existing = findKey(*span, key)) {
    lines_[*existing] = std::move(line);
    return;
  }
  // After the section's last line that is not blank, so the empty line before the next
  // section stays where it was.
  std::size_t at = span->end;
  while (at > span->header + 1 && trimBlanks(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::vector<std::string> IniText::keys(std::string_view section) const {
  std::vector<std::string> keys;
  const auto span = findSection(section);
  if (!span) return keys;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    // Comment lines are skipped; keys keep their order, and a repeated key appears each time.
    if (const auto name = keyName(lines_[i])) keys.emplace_back(*name);
  }
  return keys;
}

void IniText::removeKey(std::string_view section, std::string_view key) {
  const auto span = findSection(section);
  if (!span) return;
  std::size_t end = span->end;
  // Every matching key in the section is removed, and end shrinks with each erase so the loop
  // stays inside the section.
  for (std::size_t i = span->header + 1; i < end;) {
    const auto name = keyName(lines_[i]);
    if (name && sameName(*name, trimBlanks(key))) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      --end;
    } else {
      ++i;
    }
  }
}

std::string IniText::text() const {
  std::string text;
  // Each line gets CRLF, the last one too, so the result ends in a line break even when the input
  // did not.
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace k3
