/*
 * Runs the protocol's RC4 layers over text and hex in both directions: the built-in key is
 * scheduled once, and call keys and reply keys are scheduled per call. Each message starts fresh
 * streams from a schedule, so the same text and key give the same cipher text. The two-layer forms
 * write four hex digits per byte. The inner stream advances once per byte and the outer once per
 * middle digit, and the decrypting side advances them in that same order.
 */
#include "data/protocol/Envelope.h"

#include <algorithm>

#include "data/protocol/Hex.h"
#include "data/protocol/ProtocolKeys.h"

namespace k3 {
namespace {

// Scheduled at first use and shared; each stream works on its own copy, so the shared schedule is
// never changed.
const Rc4Key& builtinSchedule() {
  static const Rc4Key schedule(builtinKey());
  return schedule;
}

// hex(rc4(hex(rc4(text, inner)), outer)) in one pass: each byte of the text gives two digits
// of the middle text, and each of those two digits of the result.
void appendTwoLayers(std::string& out, std::string_view text, const Rc4Key& inner, const Rc4Key& outer) {
  Rc4Stream first(inner), second(outer);
  const std::size_t at = out.size();
  // Grows by four characters per byte in one step: "ab" adds eight.
  out.resize(at + text.size() * 4);
  char* to = out.data() + at;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ first.next());
    // The middle text consists of upper-case hex digits, and this is what decryptRequest checks
    // for once the outer layer is removed.
    for (const char digit : {hex::kDigits[byte >> 4], hex::kDigits[byte & 15]}) {
      const auto enciphered = static_cast<std::uint8_t>(static_cast<std::uint8_t>(digit) ^ second.next());
      *to++ = hex::kDigits[enciphered >> 4];
      *to++ = hex::kDigits[enciphered & 15];
    }
  }
}

// rc4(hexToBytes(hex), key): the hex read leniently, as hexToBytes reads it.
std::string decipherHex(std::string_view hex, const Rc4Key& key) {
  std::string bytes = hexToBytes(hex);
  Rc4Stream(key).apply(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::string encipherCallKey(std::string_view callKey) {
  std::string out;
  appendEncipheredCallKey(out, callKey);
  return out;
}

void appendEncipheredCallKey(std::string& out, std::string_view callKey) {
  // One layer only: two digits per byte of the call key.
  Rc4Stream stream(builtinSchedule());
  const std::size_t at = out.size();
  out.resize(at + callKey.size() * 2);
  char* to = out.data() + at;
  for (char c : callKey) {
    const auto byte = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ stream.next());
    *to++ = hex::kDigits[byte >> 4];
    *to++ = hex::kDigits[byte & 15];
  }
}

std::string decipherCallKey(std::string_view hex) { return decipherHex(hex, builtinSchedule()); }

std::string encryptRequest(std::string_view text, std::string_view callKey) {
  std::string out;
  appendTwoLayers(out, text, builtinSchedule(), Rc4Key(callKey));
  return out;
}

std::optional<std::string> decryptRequest(std::string_view hex, std::string_view callKey) {
  return decryptRequest(hex, Rc4Key(callKey));
}

std::optional<std::string> decryptRequest(std::string_view hex, const Rc4Key& callKey) {
  // The outer layer must give hexadecimal text of even length: two of its digits per byte
  // of the request, so four digits of `hex`.
  if (hex.size() % 4 != 0) return std::nullopt;
  // The outer stream takes one byte per middle digit and the inner stream one per request byte,
  // matching the order in appendTwoLayers.
  Rc4Stream outer(callKey), inner(builtinSchedule());
  // An empty hex passes the length check and gives an empty text.
  std::string text(hex.size() / 4, '\0');
  char* to = text.data();
  for (std::size_t at = 0; at < hex.size(); at += 4) {
    char digits[2];
    for (int d = 0; d < 2; ++d) {
      const char high = hex[at + 2 * d], low = hex[at + 2 * d + 1];
      if (!hex::isDigit(high) || !hex::isDigit(low)) return std::nullopt;
      digits[d] = static_cast<char>((hex::nibbleOf(high) << 4 | hex::nibbleOf(low)) ^ outer.next());
      // A deciphered digit that is not hex ends decryption here, without reading further.
      if (!hex::isDigit(digits[d])) return std::nullopt;
    }
    *to++ = static_cast<char>((hex::nibbleOf(digits[0]) << 4 | hex::nibbleOf(digits[1])) ^ inner.next());
  }
  return text;
}

bool requestFitsKey(std::string_view hex, std::string_view callKey) {
  constexpr std::size_t kProbeBytes = 16;
  // Removes only the outer layer, from at most 32 characters cut to an even count: 7 characters
  // are tested as 6, and fewer than 2 leave an empty text, which counts as hex, so any key fits.
  return isHexText(
      decipherHex(hex.substr(0, std::min(hex.size(), kProbeBytes * 2) & ~std::size_t{1}), Rc4Key(callKey)));
}

std::string encryptReplyData(std::string_view bytes, long long rand) {
  std::string out;
  appendEncryptedReplyData(out, bytes, rand);
  return out;
}

void appendEncryptedReplyData(std::string& out, std::string_view bytes, long long rand) {
  // The reply key depends on rand, so its schedule is built on each call.
  appendTwoLayers(out, bytes, Rc4Key(replyKey(rand)), builtinSchedule());
}

std::string decryptReplyData(std::string_view hex, long long rand) {
  // Removes the outer layer first, then reads the middle text as hex for the inner one; malformed
  // hex reads as zero nibbles and no failure is reported.
  return decipherHex(decipherHex(hex, builtinSchedule()), Rc4Key(replyKey(rand)));
}

}  // namespace k3
