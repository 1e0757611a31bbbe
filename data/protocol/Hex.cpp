/*
 * Converts between bytes and hex text, parses numbers in a given radix and checks hex text; the
 * reading side counts unknown characters as 0 instead of failing.
 */
#include "data/protocol/Hex.h"

#include "text/GbkString.h"

namespace k3 {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Letters run to 'z', so values up to 35 come back, and parseNumber's radix test drops those too
  // large: 'g' is 16 and counts as 0 in radix 16.
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string bytesToHex(std::string_view bytes) {
  std::string out;
  appendHex(out, bytes);
  return out;
}

void appendHex(std::string& out, std::string_view bytes) {
  const std::size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  char* to = out.data() + at;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *to++ = hex::kDigits[byte >> 4];
    *to++ = hex::kDigits[byte & 15];
  }
}

std::string hexToBytes(std::string_view hex) {
  // An odd length rounds up: "ABC" gives 0xAB, then 0x0C.
  std::string bytes((hex.size() + 1) / 2, '\0');
  std::size_t at = 0, n = 0;
  for (; at + 1 < hex.size(); at += 2) {
    bytes[n++] = static_cast<char>(hex::nibbleOf(hex[at]) << 4 | hex::nibbleOf(hex[at + 1]));
  }
  if (at < hex.size()) bytes[n] = static_cast<char>(hex::nibbleOf(hex[at]));
  return bytes;
}

long long parseNumber(std::string_view text, int radix) {
  if (radix == 10) return toInt(text);
  long long value = 0;
  long long weight = 1;
  // Every character takes a position even when it counts as 0: "1G" in radix 16 is 16.
  for (std::size_t i = text.size(); i-- > 0;) {
    const int digit = digitValue(text[i]);
    if (digit >= 0 && digit < radix) value += digit * weight;
    weight *= radix;
    // In radix 16 the loop stops after the eleventh digit from the end, once the weight passes
    // 2^40.
    if (weight > (1LL << 40)) break;  // long texts: only the low digits matter to a byte
  }
  return value;
}

bool isHexText(std::string_view text) {
  // An empty text passes as hex.
  if (text.size() % 2 != 0) return false;
  for (char c : text) {
    if (!hex::isDigit(c)) return false;
  }
  return true;
}

}  // namespace k3
