#pragma once
// Searching, splitting and replacing in GBK text.  The scans step over double-byte
// characters as units: ASCII bytes such as '|' and '\' also occur as the second byte of
// Chinese characters, and a separator must never match across one character's bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// Byte offset of the first occurrence of `needle` at a character boundary at or after
// `from`, which must itself be a boundary (0, or an earlier result plus the needle's length).
std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// Byte offset of the last occurrence of `needle` at a character boundary.
std::size_t gbkFindLast(std::string_view text, std::string_view needle);

// Cuts at every separator: an empty text gives no pieces, an empty piece between two
// separators counts, an empty piece after a final separator is dropped, and an empty
// separator gives the whole text as one piece.
std::vector<std::string> gbkSplit(std::string_view text, std::string_view separator);

// Replaces every occurrence, scanning from the start.
std::string gbkReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Integer value of leading decimal digits (optional sign, leading spaces); 0 for a text
// that does not start with a number.  Saturates instead of overflowing.
int toInt(std::string_view text);

}  // namespace k3
