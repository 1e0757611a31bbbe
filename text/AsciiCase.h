#pragma once
// Case-insensitive comparison of ASCII names (HTTP header names and tokens, CSV column
// names).  Bytes outside A-Z compare as they are, so GBK text is never folded.
#include <algorithm>
#include <string_view>

namespace k3 {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace k3
