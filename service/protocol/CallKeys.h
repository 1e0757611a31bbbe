#pragma once
// Call keys without a key store: the handshake's key is an HMAC of the client's address and
// the current minute under a server secret, so a call is checked against at most two keys
// (this minute's and the last one's), nothing has to be remembered between handshake and
// call, and every instance given the same secret accepts the others' handshakes.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "data/protocol/Rc4.h"

namespace k3::drawd {

// A call key with its cipher schedule, made once per client and minute.
struct CallKey {
  std::array<char, 16> text{};
  Rc4Key schedule{""};

  std::string_view view() const { return {text.data(), text.size()}; }
};

class CallKeys {
 public:
  static constexpr std::int64_t kSlotSeconds = 60;
  static constexpr std::size_t kKeyLength = std::tuple_size_v<decltype(CallKey::text)>;

  explicit CallKeys(std::string secret);
  ~CallKeys();
  CallKeys(const CallKeys&) = delete;
  CallKeys& operator=(const CallKeys&) = delete;

  // The slot of a moment in Unix seconds.
  static std::int64_t slotAt(std::int64_t unixSeconds);
  // 16 letters and digits, the same for the same secret, client and slot.
  std::string keyFor(const std::string& client, std::int64_t slot) const;
  // The same key with its schedule.  A handshake and the call after it need the same key, and
  // a client calls many times a minute: the keys of recent clients and minutes are kept, so
  // that the HMAC and the key schedule run once per client and minute, not per request.
  CallKey keyOf(std::string_view client, std::int64_t slot) const;

 private:
  struct Kept;
  std::string derive(std::string_view client, std::int64_t slot) const;

  std::string secret_;
  mutable std::mutex keptMutex_;
  std::unique_ptr<Kept> kept_;
};

// HMAC-SHA-256 of `message` under `key`: 32 bytes.
std::string hmacSha256(const std::string& key, const std::string& message);

}  // namespace k3::drawd
