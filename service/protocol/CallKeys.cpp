#include "service/protocol/CallKeys.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace k3::drawd {

std::int64_t CallKeys::slotAt(std::int64_t unixSeconds) {
  // Floor division: a clock before 1970 must not share slot 0 with the minute after it.
  return unixSeconds >= 0 ? unixSeconds / kSlotSeconds : -((-unixSeconds + kSlotSeconds - 1) / kSlotSeconds);
}

std::string CallKeys::keyFor(const std::string& client, std::int64_t slot) const {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The zero byte keeps "1.2.3.4" + "56" apart from "1.2.3.45" + "6".
  std::string message = "k3drawd call key";
  message += '\0';
  message += client;
  message += '\0';
  message += std::to_string(slot);
  const std::string mac = hmacSha256(secret_, message);
  std::string key;
  key.reserve(kKeyLength);
  for (std::size_t i = 0; i < kKeyLength; ++i) {
    key += kAlphabet[static_cast<unsigned char>(mac[i]) % (sizeof kAlphabet - 1)];
  }
  return key;
}

std::string hmacSha256(const std::string& key, const std::string& message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace k3::drawd
