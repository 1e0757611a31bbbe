#include "data/json/JsonDocument.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "text/Cp936.h"
#include "text/Gbk.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

using Json = nlohmann::ordered_json;

// Serializing and copying recurse once per level; a hostile reply must not exhaust the stack.
constexpr int kMaxDepth = 512;

// Brackets count only outside string literals, and the character after a backslash is skipped so
// that an escaped quote does not end the string: {"a":"[["} reaches depth 1 only.
bool nestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Returns at the 513th open level without reading the rest.
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

void appendEscape(std::string& out, char32_t unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// The JSON text in GBK.  A character that GBK lacks (an emoji, or U+FFFD for bytes that were
// not GBK) is written as its \u escape, not as '?': two keys that differ only there stay two
// keys, and the text reads back to the same document.  Outside strings a dump is ASCII, so
// every such character is inside a string, where an escape is valid.
std::string dumpAsGbk(const Json& value) {
  // The replace handler turns invalid UTF-8 in strings into U+FFFD instead of throwing, and
  // ensure_ascii off leaves every other character as raw UTF-8 for the loop below.
  const std::string utf8 = value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    // ASCII reads the same in both: a run of it is copied whole.
    std::size_t runEnd = at;
    while (runEnd < utf8.size() && static_cast<unsigned char>(utf8[runEnd]) < 0x80) ++runEnd;
    out.append(utf8.data() + at, runEnd - at);
    at = runEnd;
    if (at == utf8.size()) break;
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The dump is valid UTF-8 (invalid bytes were replaced), so the lead byte gives the length.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The lead byte keeps its low 7 - length bits (0x1F for a two-byte form, 0x0F for three, 0x07
    // for four), and each continuation byte then adds six bits.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
      codePoint = codePoint << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    at += length;
    // A negative code means GBK has no form for the character; a code above 0xFF is two bytes,
    // high byte first.
    const std::int32_t code = cp936::encode(codePoint);
    if (code >= 0) {
      if (code > 0xFF) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else if (codePoint > 0xFFFF) {
      appendEscape(out, 0xD800 + ((codePoint - 0x10000) >> 10));
      appendEscape(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      appendEscape(out, codePoint);
    }
  }
  return out;
}

std::size_t skipBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Leading decimal integer, saturating at the 64-bit limits; 0 when the text has none.
std::int64_t toInt64(std::string_view text) {
  std::size_t at = skipBlanks(text);
  bool negative = false;
  // Only a sign directly after the blanks counts; "- 5" reads as 0.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  std::uint64_t magnitude = 0;
  // The negative limit is one larger so that INT64_MIN itself can be reached:
  // "-9223372036854775808" fills 2^63 exactly, while the same digits without a sign saturate to
  // INT64_MAX.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const unsigned digit = text[at] - '0';
    // The test comes before the multiplication, so the unsigned value never wraps.
    if (magnitude > (limit - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    magnitude = magnitude * 10 + digit;
  }
  // Negating in unsigned arithmetic keeps 2^63 from overflowing a signed negation.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// Leading decimal number with optional fraction and exponent, as a float kept in a double;
// 0 when the text has none.  Words such as "nan" or "inf" are not numbers here, and numbers
// beyond the float range saturate.
double toSingle(std::string_view text) {
  std::size_t at = skipBlanks(text);
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // The sign is consumed before numberStart, so from_chars sees only the magnitude and the clamp
  // below needs no lower bound.
  const std::size_t numberStart = at;
  std::size_t mantissaDigits = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissaDigits += digits();
  }
  // A lone "." or "-" has no mantissa digits and reads as 0.
  if (mantissaDigits == 0) return 0;
  std::size_t end = at;
  bool negativeExponent = false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negativeExponent = text[at++] == '-';
    // An exponent without digits is left out of the parsed range: "2e" and "2e+" both read as 2.
    if (digits() > 0) end = at;
  }
  double value = 0;
  // from_chars leaves the value untouched when it is out of range, so the bound is set here:
  // "1e-999" gives 0, and "1e999" gives the largest double, which the next line cuts to FLT_MAX.
  if (std::from_chars(text.data() + numberStart, text.data() + end, value).ec == std::errc::result_out_of_range) {
    value = negativeExponent ? 0.0 : DBL_MAX;
  }
  // Passing through float keeps only single precision: "0.1" is stored as 0.10000000149011612.
  const float single = static_cast<float>(std::min(value, static_cast<double>(FLT_MAX)));
  return negative ? -single : single;
}

// Picks the narrowest kind whose range holds the number: unsigned 3000000000 is kUInt32,
// 5000000000 is kInt64, and signed -3000000000 is kInt64.
JsonKind integerKind(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(INT32_MAX)) return JsonKind::kInt32;
    if (number <= UINT32_MAX) return JsonKind::kUInt32;
    if (number <= static_cast<std::uint64_t>(INT64_MAX)) return JsonKind::kInt64;
    return JsonKind::kUInt64;
  }
  const auto number = value.get<std::int64_t>();
  return number >= INT32_MIN && number <= INT32_MAX ? JsonKind::kInt32 : JsonKind::kInt64;
}

JsonKind kindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return JsonKind::kNull;
    case Json::value_t::boolean:
      return JsonKind::kBoolean;
    case Json::value_t::string:
      return JsonKind::kString;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return integerKind(value);
    case Json::value_t::number_float:
      return JsonKind::kDouble;
    case Json::value_t::object:
      return JsonKind::kObject;
    case Json::value_t::array:
      return JsonKind::kArray;
    default:
      // Binary and discarded values fall through to here and read as kNone.
      return JsonKind::kNone;
  }
}

std::string doubleText(double number) {
  char buffer[64];
  // Without a format, to_chars gives the shortest text that reads back to the same double, so 0.5
  // becomes "0.5"; 64 characters hold any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

}  // namespace

JsonDocument::JsonDocument() : JsonDocument(JsonKind::kObject) {}

JsonDocument::JsonDocument(JsonKind documentKind) : documentKind_(documentKind) {}

JsonDocument::~JsonDocument() = default;

// A source without a value gives a copy without one.
JsonDocument::JsonDocument(const JsonDocument& other)
    : documentKind_(other.documentKind_), value_(other.value_ ? std::make_unique<Json>(*other.value_) : nullptr) {}

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
  if (this != &other) {
    documentKind_ = other.documentKind_;
    value_ = other.value_ ? std::make_unique<Json>(*other.value_) : nullptr;
  }
  return *this;
}

bool JsonDocument::clear() {
  // Always succeeds, and any earlier value, parsed or built, is dropped.
  value_ = std::make_unique<Json>(documentKind_ == JsonKind::kArray ? Json::array() : Json::object());
  return true;
}

bool JsonDocument::parse(std::string_view text) {
  // Reset first, so each failing path below leaves the document without a value rather than
  // keeping the old one.
  value_.reset();
  const std::string utf8 = gbkToUtf8(text);
  // The depth scan runs on the UTF-8 text, and nesting past the limit fails the same way as
  // invalid JSON.
  if (nestedTooDeep(utf8)) return false;
  // The third argument turns exceptions off, so an invalid text gives a discarded value.
  Json parsed = Json::parse(utf8, nullptr, false);
  if (parsed.is_discarded()) return false;
  value_ = std::make_unique<Json>(std::move(parsed));
  return true;
}

std::string JsonDocument::toText() const { return value_ ? dumpAsGbk(*value_) : std::string(); }

JsonKind JsonDocument::kind() const { return value_ ? kindOf(*value_) : JsonKind::kNone; }

bool JsonDocument::setMember(std::string_view key, std::string_view text, JsonKind kind) {
  if (!value_ || !value_->is_object()) return false;
  Json member;
  if (!valueFromText(text, kind, member)) return false;
  (*value_)[gbkToUtf8(key)] = std::move(member);
  return true;
}

bool JsonDocument::setMemberValue(std::string_view key, const JsonDocument& other) {
  if (!value_ || !value_->is_object() || !other.value_) return false;
  // Copied first: the other document may be this one.
  Json copy = *other.value_;
  (*value_)[gbkToUtf8(key)] = std::move(copy);
  return true;
}

std::string JsonDocument::getMemberText(std::string_view key, JsonKind* kind) const {
  if (value_ && value_->is_object()) {
    const auto found = value_->find(gbkToUtf8(key));
    if (found != value_->end()) return valueText(*found, kind);
  }
  // Callers can tell a missing member from an empty string only by the kind.
  if (kind) *kind = JsonKind::kNone;
  return {};
}

std::string JsonDocument::valueText(const Json& value, JsonKind* kind) {
  const JsonKind found = kindOf(value);
  if (kind) *kind = found;
  switch (value.type()) {
    case Json::value_t::boolean:
      // false renders as "", which valueFromText turns back into false, so a boolean round-trips
      // through text.
      return value.get<bool>() ? "true" : "";
    case Json::value_t::string:
      return utf8ToGbk(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return doubleText(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
      // Nested values come back as their serialized JSON, in GBK.
      return dumpAsGbk(value);
    default:
      return {};
  }
}

// Every kind that can be set from text returns true even when the text holds no number; kObject,
// kArray and kNone return false.
bool JsonDocument::valueFromText(std::string_view text, JsonKind kind, Json& out) {
  switch (kind) {
    case JsonKind::kNull:
      out = nullptr;
      return true;
    case JsonKind::kBoolean:
      out = !text.empty();
      return true;
    case JsonKind::kString:
      out = gbkToUtf8(text);
      return true;
    case JsonKind::kInt32:
      out = toInt(text);
      return true;
    case JsonKind::kDouble:
      // Goes through toSingle, so the stored double carries only float precision.
      out = toSingle(text);
      return true;
    case JsonKind::kInt64:
      out = toInt64(text);
      return true;
    case JsonKind::kUInt32:
      out = static_cast<std::uint32_t>(toInt(text));
      return true;
    case JsonKind::kUInt64:
      out = static_cast<std::uint64_t>(static_cast<std::int64_t>(toInt(text)));
      return true;
    default:
      return false;
  }
}

}  // namespace k3
