// The protocol's cipher layers both ways, called directly: what the service deciphers from a
// client (requests) and what the client deciphers from the service (handshake and reply
// data).  Anything enciphered must come back the same, and any text must be taken apart
// without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "data/protocol/Envelope.h"
#include "data/protocol/Hex.h"
#include "data/protocol/ProtocolKeys.h"
#include "data/protocol/Rc4.h"
#include "data/protocol/UrlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Two bytes of random number and key length, then the text.
  const long long rand = (data[0] << 8 | data[1]) % 10000;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t keyLength = std::min<std::size_t>(data[1] % 33, input.size());
  const std::string_view callKey = input.substr(0, keyLength);
  const std::string_view text = input.substr(keyLength);

  // Service side: a request body's hex under some call key.
  k3::requestFitsKey(text, callKey);
  k3::decryptRequest(text, callKey);
  k3::urlUnescape(text);
  if (!callKey.empty()) {
    const std::string hex = k3::encryptRequest(text, callKey);
    if (!k3::isHexText(hex) || !k3::requestFitsKey(hex, callKey)) std::abort();
    const auto back = k3::decryptRequest(hex, callKey);
    if (!back || *back != text) std::abort();
  }

  // The one-pass layers give the bytes of the two layers run one after the other.
  if (k3::encryptRequest(text, callKey) !=
      k3::bytesToHex(k3::rc4(k3::bytesToHex(k3::rc4(text, k3::builtinKey())), callKey))) {
    std::abort();
  }
  if (k3::decryptReplyData(text, rand) !=
      k3::rc4(k3::hexToBytes(k3::rc4(k3::hexToBytes(text), k3::builtinKey())), k3::replyKey(rand))) {
    std::abort();
  }
  {
    std::optional<std::string> stepwise;
    if (k3::isHexText(text)) {
      const std::string inner = k3::rc4(k3::hexToBytes(text), callKey);
      if (k3::isHexText(inner)) stepwise = k3::rc4(k3::hexToBytes(inner), k3::builtinKey());
    }
    if (k3::decryptRequest(text, callKey) != stepwise) std::abort();
  }

  // Client side: the handshake's data and a reply's data.
  k3::decipherCallKey(text);
  k3::decryptReplyData(text, rand);
  k3::parseNumber(text, 10);
  k3::parseNumber(text, 16);
  if (k3::decipherCallKey(k3::encipherCallKey(text)) != text) std::abort();
  if (k3::decryptReplyData(k3::encryptReplyData(text, rand), rand) != text) std::abort();
  if (k3::hexToBytes(k3::bytesToHex(text)) != text) std::abort();
  return 0;
}
