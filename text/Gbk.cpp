/*
 * Converts text between GBK and UTF-8 or UTF-16, one character at a time through a code point.
 * Runs of ASCII are copied straight across. Encoding looks each code point up in the shared code
 * page 936 table. Decoding uses a lead/trail grid built from that same table, so both directions
 * agree. The marked variants turn characters that have no GBK form into 〔U+XXXX〕 text, and
 * unmarkUtf16 turns them back.
 */
#include "text/Gbk.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "text/Cp936.h"

namespace k3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
constexpr unsigned kTrailSpan = kLastTrail - kFirstTrail + 1;

// Code points of every lead/trail pair; 0 where the pair is not a character.
const std::array<char16_t, 126 * kTrailSpan>& decodeTable() {
  // Built once, on first use, from the table that encode searches. Each entry holds the code point
  // above bit 16 and the GBK pair below it. Rows are the 126 lead bytes 0x81 to 0xFE, and columns
  // are the 191 trail bytes 0x40 to 0xFE. For example, lead 0x81 with trail 0x41 is index 1.
  static const auto table = [] {
    std::array<char16_t, 126 * kTrailSpan> built{};
    for (std::uint32_t entry : cp936::kByCodePoint) {
      const unsigned gbk = entry & 0xFFFF;
      built[((gbk >> 8) - 0x81) * kTrailSpan + ((gbk & 0xFF) - kFirstTrail)] = static_cast<char16_t>(entry >> 16);
    }
    return built;
  }();
  return table;
}

// Decodes one character of GBK text at `at`, advancing `at` past it.
char32_t nextGbk(std::string_view gbk, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(gbk[at]);
  if (lead < 0x80) return ++at, lead;
  if (lead == 0x80) return ++at, cp936::kEuro;
  // A lead byte without a valid trail consumes only itself and yields U+FFFD, so the next byte is
  // read again as a possible lead. A well-formed pair that the grid leaves at 0 consumes both
  // bytes.
  if (cp936::isLeadByte(lead) && at + 1 < gbk.size() && cp936::isTrailByte(static_cast<unsigned char>(gbk[at + 1]))) {
    const auto trail = static_cast<unsigned char>(gbk[at + 1]);
    at += 2;
    const char16_t codePoint = decodeTable()[(lead - 0x81) * kTrailSpan + (trail - kFirstTrail)];
    return codePoint != 0 ? codePoint : kReplacement;
  }
  ++at;
  return kReplacement;
}

void appendGbk(std::string& out, char32_t codePoint) {
  const std::int32_t code = cp936::encode(codePoint);
  // A character with no GBK form becomes a single '?', so the output never holds a partial pair.
  if (code < 0) {
    out += '?';
    return;
  }
  if (code > 0xFF) out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

void appendUtf8(std::string& out, char32_t cp) {
  // Only one- to three-byte forms are written. Every value nextGbk returns is at most U+FFFF.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 character; malformed input gives U+FFFD for one byte.
char32_t nextUtf8(std::string_view utf8, std::size_t& at) {
  const auto first = static_cast<unsigned char>(utf8[at]);
  if (first < 0x80) return ++at, first;
  // Lead bytes 0xC0 and 0xC1 are rejected here, because they could only start an overlong two-byte
  // form.
  const std::size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (length == 0 || at + length > utf8.size()) return ++at, kReplacement;
  // The mask keeps the payload bits of the lead byte. For E4 B8 AD: 0x4 becomes 0x138 after the
  // second byte and 0x4E2D after the third.
  char32_t cp = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[at + i]);
    // On any failure only the first byte is consumed, so a valid character that follows is still
    // decoded.
    if ((byte & 0xC0) != 0x80) return ++at, kReplacement;
    cp = (cp << 6) | (byte & 0x3F);
  }
  at += length;
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  return overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ? kReplacement : cp;
}

// The end of the run of ASCII bytes from `at`: they read the same in GBK and UTF-8, so a run
// is copied whole instead of a character at a time.
std::size_t asciiRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t runEnd = asciiRunEnd(utf8, at);
    out.append(utf8.data() + at, runEnd - at);
    at = runEnd;
    if (at < utf8.size()) appendGbk(out, nextUtf8(utf8, at));
  }
  return out;
}

std::string utf16ToGbk(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    const char16_t unit = utf16[at];
    const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
    // A valid pair is consumed as one character, and one replacement goes out for it. A lone
    // surrogate also gets one replacement.
    if (highSurrogate && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF) ++at;
    // Characters outside the basic plane are not in code page 936 at all.
    appendGbk(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  return out;
}

std::string utf16ToGbkMarked(std::u16string_view utf16) {
  constexpr char16_t kMarkOpen = 0x3014;  // 〔, which code page 936 has
  std::string out;
  out.reserve(utf16.size() * 2);
  for (std::size_t at = 0; at < utf16.size(); ++at) {
    char32_t codePoint = utf16[at];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
        utf16[at + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16[at + 1] - 0xDC00);
      ++at;
    }
    // Escapes a 〔U+ that is part of the text itself as 〔U+3014〕U+. This keeps unmarkUtf16 from
    // reading it as a mark.
    const bool literalMark = codePoint == kMarkOpen && utf16.substr(at + 1, 2) == u"U+";
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (!literalMark && !surrogate && cp936::encode(codePoint) >= 0) {
      appendGbk(out, codePoint);
      continue;
    }
    char mark[16];
    // The %04X format pads to four digits and grows to five or six for larger code points. For
    // example, U+1F600 is written as 〔U+1F600〕.
    std::snprintf(mark, sizeof mark, "U+%04X", static_cast<unsigned>(codePoint));
    appendGbk(out, kMarkOpen);
    out += mark;
    appendGbk(out, 0x3015);  // 〕
  }
  return out;
}

std::u16string gbkMarkedToUtf16(std::string_view gbk) { return unmarkUtf16(gbkToUtf16(gbk)); }

std::u16string unmarkUtf16(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != 0x3014 || text.substr(at + 1, 2) != u"U+") {
      out += text[at];
      continue;
    }
    // Four to six upper-case hex digits and the closing 〕, as the marking writes them.
    std::size_t end = at + 3;
    char32_t codePoint = 0;
    while (end < text.size() && end - at - 3 < 6 &&
           ((text[end] >= u'0' && text[end] <= u'9') || (text[end] >= u'A' && text[end] <= u'F'))) {
      codePoint = codePoint * 16 + (text[end] <= u'9' ? text[end] - u'0' : text[end] - u'A' + 10);
      ++end;
    }
    const std::size_t digits = end - at - 3;
    // A 〔U+ with fewer than four digits, no closing 〕 or a value above U+10FFFF copies just the 〔
    // itself. Scanning then resumes at the next unit.
    if (digits < 4 || end >= text.size() || text[end] != 0x3015 || codePoint > 0x10FFFF) {
      out += text[at];
      continue;
    }
    // Code points outside the basic plane go back out as a surrogate pair. Smaller values,
    // including a marked lone surrogate, go out as a single unit.
    if (codePoint >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(codePoint);
    }
    at = end;
  }
  return out;
}

std::string gbkToUtf8(std::string_view gbk) {
  std::string out;
  // Two GBK bytes become at most three UTF-8 bytes, hence the reserve of three halves of the input
  // size.
  out.reserve(gbk.size() * 3 / 2);
  for (std::size_t at = 0; at < gbk.size();) {
    const std::size_t runEnd = asciiRunEnd(gbk, at);
    out.append(gbk.data() + at, runEnd - at);
    at = runEnd;
    if (at < gbk.size()) appendUtf8(out, nextGbk(gbk, at));
  }
  return out;
}

std::u16string gbkToUtf16(std::string_view gbk) {
  std::u16string out;
  out.reserve(gbk.size());
  // Every decoded value fits one UTF-16 unit, so each character adds exactly one unit.
  for (std::size_t at = 0; at < gbk.size();) out += static_cast<char16_t>(nextGbk(gbk, at));
  return out;
}

}  // namespace k3
