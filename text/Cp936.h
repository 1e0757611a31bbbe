#pragma once
// Code page 936 (GBK as Windows has it): the one table both the compile-time literals and
// the run-time conversions use, so every build encodes Chinese text the same way.
#include <cstddef>
#include <cstdint>

namespace k3::cp936 {

inline constexpr std::uint32_t kByCodePoint[] = {
#include "text/Cp936Table.inc"
};

inline constexpr std::size_t kDoubleByteCount = sizeof(kByCodePoint) / sizeof(kByCodePoint[0]);

// Single byte 0x80 is the euro sign in code page 936.
inline constexpr char32_t kEuro = 0x20AC;

// The GBK bytes of a code point: 0..0x7F and 0x80 as one byte, other characters as a
// two-byte value (lead << 8 | trail); -1 when code page 936 has no such character.
constexpr std::int32_t encode(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::int32_t>(codePoint);
  if (codePoint == kEuro) return 0x80;
  if (codePoint > 0xFFFF) return -1;
  std::size_t lo = 0, hi = kDoubleByteCount;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const char32_t key = kByCodePoint[mid] >> 16;
    if (key == codePoint) return static_cast<std::int32_t>(kByCodePoint[mid] & 0xFFFF);
    if (key < codePoint)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

inline constexpr bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
inline constexpr bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace k3::cp936
