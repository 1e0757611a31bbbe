#pragma once
// Call keys without a key store: the handshake's key is an HMAC of the client's address and
// the current minute under a server secret, so a call is checked against at most two keys
// (this minute's and the last one's), nothing has to be remembered between handshake and
// call, and every instance given the same secret accepts the others' handshakes.
#include <cstdint>
#include <string>

namespace k3::drawd {

class CallKeys {
 public:
  static constexpr std::int64_t kSlotSeconds = 60;
  static constexpr std::size_t kKeyLength = 16;

  explicit CallKeys(std::string secret) : secret_(std::move(secret)) {}

  // The slot of a moment in Unix seconds.
  static std::int64_t slotAt(std::int64_t unixSeconds);
  // 16 letters and digits, the same for the same secret, client and slot.
  std::string keyFor(const std::string& client, std::int64_t slot) const;

 private:
  std::string secret_;
};

// HMAC-SHA-256 of `message` under `key`: 32 bytes.
std::string hmacSha256(const std::string& key, const std::string& message);

}  // namespace k3::drawd
