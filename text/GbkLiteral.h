/*
 * Encodes a UTF-8 string literal into GBK during constant evaluation. The literal's bytes become a
 * template argument. A first pass sizes the output array, and a second pass fills it. A single
 * static std::string per distinct literal then holds the bytes. Malformed UTF-8, or a character
 * that code page 936 lacks, reaches a throw during constant evaluation, which stops compilation.
 */
#pragma once
// "曜衡"_gbk: a UTF-8 source literal turned into GBK bytes at compile time.
// Inside the program every text is GBK; sources stay UTF-8 and readable.  A character that
// code page 936 lacks stops the build instead of turning into '?' at run time.
#include <array>
#include <cstddef>
#include <string>

#include "text/Cp936.h"

namespace k3 {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  // Being a structural type, it can carry the literal as a template argument. N includes the
  // terminating zero, which size() leaves out.
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
  static constexpr std::size_t size() { return N - 1; }
};

namespace detail {

struct Utf8Step {
  char32_t codePoint;
  std::size_t length;
};

constexpr Utf8Step decodeUtf8At(const char* text, std::size_t size, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) return {first, 1};
  std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
  // A throw is not allowed in a constant expression. Reaching it therefore makes the literal a
  // compile error rather than an exception.
  if (length == 0 || at + length > size) throw "malformed UTF-8 in a _gbk literal";
  char32_t codePoint = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) throw "malformed UTF-8 in a _gbk literal";
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  return {codePoint, length};
}

template <Utf8Literal S>
constexpr std::size_t gbkLength() {
  std::size_t length = 0;
  for (std::size_t at = 0; at < S.size();) {
    const Utf8Step step = decodeUtf8At(S.bytes, S.size(), at);
    const std::int32_t code = cp936::encode(step.codePoint);
    if (code < 0) throw "a _gbk literal holds a character that code page 936 lacks";
    length += code > 0xFF ? 2 : 1;
    at += step.length;
  }
  return length;
}

template <Utf8Literal S>
constexpr std::array<char, gbkLength<S>()> encodeGbk() {
  // Needs no check for a negative code. gbkLength has already rejected such characters, because it
  // runs first to size this array.
  std::array<char, gbkLength<S>()> out{};
  std::size_t put = 0;
  for (std::size_t at = 0; at < S.size();) {
    const Utf8Step step = decodeUtf8At(S.bytes, S.size(), at);
    const std::int32_t code = cp936::encode(step.codePoint);
    if (code > 0xFF) out[put++] = static_cast<char>(code >> 8);
    out[put++] = static_cast<char>(code & 0xFF);
    at += step.length;
  }
  return out;
}

template <Utf8Literal S>
inline constexpr auto kGbkBytes = encodeGbk<S>();

}  // namespace detail

template <Utf8Literal S>
const std::string& operator""_gbk() {
  // Initialized once per distinct literal. Every use returns a reference to the same string.
  static const std::string text(detail::kGbkBytes<S>.begin(), detail::kGbkBytes<S>.end());
  return text;
}

}  // namespace k3
