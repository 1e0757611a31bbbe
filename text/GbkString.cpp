/*
 * Finds, splits and replaces GBK text without ever matching at a trail byte. Searches step a whole
 * character at a time, and splitting and replacing build on gbkFind. toInt reads a decimal integer
 * and clamps it to the int range.
 */
#include "text/GbkString.h"

#include <climits>
#include <cstdint>

#include "text/Cp936.h"

namespace k3 {
namespace {

// A lead byte counts as two bytes only when a valid trail follows. Otherwise it steps one byte,
// like the decoder.
std::size_t charLength(std::string_view text, std::size_t at) {
  return cp936::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() &&
                 cp936::isTrailByte(static_cast<unsigned char>(text[at + 1]))
             ? 2
             : 1;
}

}  // namespace

std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= text.size() ? from : kNotFound;
  // Stepping by characters keeps the trail byte of a pair from starting a match. In the bytes B0
  // 41, the 'A' at offset 1 is not found.
  for (std::size_t at = from; at + needle.size() <= text.size(); at += charLength(text, at)) {
    // The first byte alone rules out most places, without a call per byte.
    if (text[at] == needle.front() && text.compare(at, needle.size(), needle) == 0) return at;
  }
  return kNotFound;
}

std::size_t gbkFindLast(std::string_view text, std::string_view needle) {
  if (needle.empty()) return text.size();
  std::size_t last = kNotFound;
  // Each search goes on from the next character, never from inside the one found.
  for (std::size_t at = gbkFind(text, needle); at != kNotFound; at = gbkFind(text, needle, at + charLength(text, at))) {
    last = at;
  }
  return last;
}

std::vector<std::string> gbkSplit(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  // Empty text yields no pieces at all. A separator at the very end adds no empty last piece.
  if (separator.empty()) return {std::string(text)};
  std::size_t start = 0;
  for (std::size_t at = gbkFind(text, separator); at != kNotFound; at = gbkFind(text, separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string gbkReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // Matches do not overlap. The search resumes after each replaced span, so the inserted text is
  // never searched again.
  for (std::size_t at = gbkFind(text, from); at != kNotFound; at = gbkFind(text, from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

int toInt(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Clamps as soon as the magnitude passes INT_MAX. For the text -2147483648, this returns
    // INT_MIN, which is exact. Parsing stops at the first non-digit, and text with no digits gives
    // 0.
    if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace k3
