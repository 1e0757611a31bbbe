/*
 * Derives call keys for each client and minute from a server secret with HMAC-SHA-256, and keeps
 * recent ones in a fixed table. slotAt turns a time into a minute slot. keyOf looks up the client
 * and slot in the table under a mutex; on a miss it calls derive and stores the result. keyFor
 * returns just the text of that key.
 */
#include "service/protocol/CallKeys.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace k3::drawd {

std::int64_t CallKeys::slotAt(std::int64_t unixSeconds) {
  // Floor division: a clock before 1970 must not share slot 0 with the minute after it.
  return unixSeconds >= 0 ? unixSeconds / kSlotSeconds : -((-unixSeconds + kSlotSeconds - 1) / kSlotSeconds);
}

// Direct-mapped by client and slot: a client that returns in the same minute finds its key
// unless another took the place meanwhile, and the table never grows.
struct CallKeys::Kept {
  // A client and slot whose hash lands on a taken place replace that entry.
  static constexpr std::size_t kPlaces = 1024;
  struct Place {
    bool used = false;
    std::int64_t slot = 0;
    std::string client;
    CallKey key;
  };
  std::array<Place, kPlaces> places;

  static std::size_t placeOf(std::string_view client, std::int64_t slot) {
    return (std::hash<std::string_view>{}(client) ^ (static_cast<std::size_t>(slot) * 0x9E3779B97F4A7C15ull)) % kPlaces;
  }
};

CallKeys::CallKeys(std::string secret) : secret_(std::move(secret)), kept_(std::make_unique<Kept>()) {}

CallKeys::~CallKeys() = default;

std::string CallKeys::keyFor(const std::string& client, std::int64_t slot) const {
  return std::string(keyOf(client, slot).view());
}

CallKey CallKeys::keyOf(std::string_view client, std::int64_t slot) const {
  Kept::Place& place = kept_->places[Kept::placeOf(client, slot)];
  {
    const std::lock_guard lock(keptMutex_);
    if (place.used && place.slot == slot && place.client == client) return place.key;
  }
  // The HMAC and key schedule run outside the lock so other threads are not held up. Two threads
  // that miss together both derive the same key, and the later store writes an equal one.
  CallKey key;
  const std::string text = derive(client, slot);
  std::copy(text.begin(), text.end(), key.text.begin());
  key.schedule = Rc4Key(text);
  const std::lock_guard lock(keptMutex_);
  place.used = true;
  place.slot = slot;
  place.client.assign(client);
  place.key = key;
  return key;
}

std::string CallKeys::derive(std::string_view client, std::int64_t slot) const {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The zero byte keeps "1.2.3.4" + "56" apart from "1.2.3.45" + "6".
  std::string message = "k3drawd call key";
  message += '\0';
  message.append(client);
  message += '\0';
  message += std::to_string(slot);
  const std::string mac = hmacSha256(secret_, message);
  std::string key;
  key.reserve(kKeyLength);
  // Each of the 16 key characters comes from one of the first 16 MAC bytes, taken modulo the 62
  // letters and digits.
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
