/*
 * Converts request text from GBK to UTF-8 and percent-escapes every byte except letters, digits
 * and "-._~", using uppercase hex. urlUnescape reverses the escaping byte for byte and does not
 * convert the result back from UTF-8.
 */
#include "data/protocol/UrlEscape.h"

#include "text/Gbk.h"

namespace k3 {
namespace {

bool staysAsItIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Gives the value of one hexadecimal digit of either case. It returns -1 otherwise, which makes
// urlUnescape keep the "%" as text.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string urlEscape(std::string_view gbk) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::string utf8 = gbkToUtf8(gbk);
  std::string out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (staysAsItIs(byte)) {
      out += c;
    } else {
      out += '%';
      // Writes the high nibble, then the low one: byte 0xE4 gives "%E4".
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out;
}

std::string urlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hex. "%4" at the end of the text, or "%G1", is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace k3
