#include "data/protocol/Envelope.h"

#include <algorithm>

#include "data/protocol/Hex.h"
#include "data/protocol/ProtocolKeys.h"
#include "data/protocol/Rc4.h"

namespace k3 {

std::string encipherCallKey(std::string_view callKey) { return bytesToHex(rc4(callKey, builtinKey())); }

std::string decipherCallKey(std::string_view hex) { return rc4(hexToBytes(hex), builtinKey()); }

std::string encryptRequest(std::string_view text, std::string_view callKey) {
  const std::string inner = bytesToHex(rc4(text, builtinKey()));
  return bytesToHex(rc4(inner, callKey));
}

std::optional<std::string> decryptRequest(std::string_view hex, std::string_view callKey) {
  if (!isHexText(hex)) return std::nullopt;
  const std::string inner = rc4(hexToBytes(hex), callKey);
  if (!isHexText(inner)) return std::nullopt;
  return rc4(hexToBytes(inner), builtinKey());
}

bool requestFitsKey(std::string_view hex, std::string_view callKey) {
  constexpr std::size_t kProbeBytes = 16;
  return isHexText(rc4(hexToBytes(hex.substr(0, std::min(hex.size(), kProbeBytes * 2) & ~std::size_t{1})), callKey));
}

std::string encryptReplyData(std::string_view bytes, long long rand) {
  const std::string middle = bytesToHex(rc4(bytes, replyKey(rand)));
  return bytesToHex(rc4(middle, builtinKey()));
}

std::string decryptReplyData(std::string_view hex, long long rand) {
  const std::string middle = rc4(hexToBytes(hex), builtinKey());
  return rc4(hexToBytes(middle), replyKey(rand));
}

}  // namespace k3
