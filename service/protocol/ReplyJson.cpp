/*
 * Writes a JSON string literal straight into a reply. Text that is valid UTF-8 is copied run by
 * run, and only '"', '\\' and bytes below 0x20 are escaped. Text that is not valid UTF-8 goes
 * through nlohmann::json's dump instead. isValidUtf8 decides between the two paths, one character
 * at a time through utf8CharacterLength.
 */
#include "service/protocol/ReplyJson.h"

#include <nlohmann/json.hpp>

namespace k3::drawd {
namespace {

// The length of the well-formed UTF-8 character at `at` (overlong forms, surrogates and code
// points past U+10FFFF are not), 0 when there is none.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const auto lead = byte(0);
  std::size_t length = 0;
  // E0 narrows this range to A0..BF (no overlong forms), ED to 80..9F (no surrogates), F0 to
  // 90..BF, and F4 to 80..8F (nothing past U+10FFFF); "\xED\xA0\x80" gives 0 here.
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size test runs first, so a character cut off at the end of the text gives 0 without
  // reading past it.
  if (at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8CharacterLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  if (!isValidUtf8(text)) {
    // Rare (a client's text cut inside a character): the library's own replacement rules.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t runStart = 0;
  // Bytes that need no escape are only passed over; each escape first appends the pending run. For
  // `a"b`, "a" is appended at 1, then \", and the final append adds "b".
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.data() + runStart, at - runStart);
    runStart = at + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
  }
  out.append(text.data() + runStart, text.size() - runStart);
  out += '"';
}

}  // namespace k3::drawd
