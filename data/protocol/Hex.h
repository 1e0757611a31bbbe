#pragma once
// Hexadecimal text of the protocol's cipher texts.
#include <string>
#include <string_view>

namespace k3 {

// Two upper-case digits per byte.
std::string bytesToHex(std::string_view bytes);

// Two digits per byte from the first character, either case; a last single character is
// read as one digit.  A character that is not a digit of the radix counts as 0.
std::string hexToBytes(std::string_view hex);

// Digits of radix 16, 8 or 2 (either case) summed by position from the last character; radix
// 10 reads leading decimal digits.  Characters outside the radix count as 0.
long long parseNumber(std::string_view text, int radix);

// True when every character is a hexadecimal digit and the length is even.
bool isHexText(std::string_view text);

}  // namespace k3
