#include "data/protocol/Hex.h"

#include "text/GbkString.h"

namespace k3 {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string bytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string hexToBytes(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    bytes += static_cast<char>(parseNumber(hex.substr(at, 2), 16));
  }
  return bytes;
}

long long parseNumber(std::string_view text, int radix) {
  if (radix == 10) return toInt(text);
  long long value = 0;
  long long weight = 1;
  for (std::size_t i = text.size(); i-- > 0;) {
    const int digit = digitValue(text[i]);
    if (digit >= 0 && digit < radix) value += digit * weight;
    weight *= radix;
    if (weight > (1LL << 40)) break;  // long texts: only the low digits matter to a byte
  }
  return value;
}

bool isHexText(std::string_view text) {
  if (text.size() % 2 != 0) return false;
  for (char c : text) {
    const int digit = digitValue(c);
    if (digit < 0 || digit > 15) return false;
  }
  return true;
}

}  // namespace k3
