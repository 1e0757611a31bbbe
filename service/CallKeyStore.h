#pragma once
// Call keys handed out by the handshake, kept per client address for a short time and used
// once.  Several clients behind one address may hold keys at the same time: the caller
// tries each of them until one deciphers the request.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace k3::drawd {

class CallKeyStore {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    Clock::duration lifetime = std::chrono::seconds(60);
    // Many users may share one address (an office behind NAT); keys are tried cheaply.
    std::size_t perClient = 1024;
    std::size_t total = 65536;
  };

  CallKeyStore() : CallKeyStore(Limits{}) {}
  explicit CallKeyStore(Limits limits) : limits_(limits) {}

  // The oldest key goes when the client, or the store, holds too many.
  void add(const std::string& client, const std::string& key, Clock::time_point now);
  // The client's unexpired keys, newest first.
  std::vector<std::string> candidates(const std::string& client, Clock::time_point now);
  // Removes the key; false when it is gone already (expired, evicted or used by another call).
  bool take(const std::string& client, const std::string& key);

  std::size_t size() const;

 private:
  struct Issued {
    std::string key;
    Clock::time_point expiry;
  };
  struct Order {
    std::string client;
    std::string key;
    Clock::time_point expiry;
  };
  void dropExpired(Clock::time_point now);
  void remove(const std::string& client, const std::string& key);

  Limits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Issued>> byClient_;  // oldest first
  std::deque<Order> order_;                                       // every issue in time order; may name keys used since
  std::size_t live_ = 0;
};

}  // namespace k3::drawd
