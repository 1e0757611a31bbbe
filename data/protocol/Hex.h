#pragma once
// Hexadecimal text of the protocol's cipher texts.
#include <cstdint>
#include <string>
#include <string_view>

namespace k3 {

namespace hex {
inline constexpr char kDigits[] = "0123456789ABCDEF";

// What a character adds as a hexadecimal digit, 0 for a character that is none.
inline constexpr std::uint8_t nibbleOf(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}
inline constexpr bool isDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace hex

// Two upper-case digits per byte.
std::string bytesToHex(std::string_view bytes);
void appendHex(std::string& out, std::string_view bytes);

// Two digits per byte from the first character, either case; a last single character is
// read as one digit.  A character that is not a digit of the radix counts as 0.
std::string hexToBytes(std::string_view hex);

// Digits of radix 16, 8 or 2 (either case) summed by position from the last character; radix
// 10 reads leading decimal digits.  Characters outside the radix count as 0.
long long parseNumber(std::string_view text, int radix);

// True when every character is a hexadecimal digit and the length is even.
bool isHexText(std::string_view text);

}  // namespace k3
