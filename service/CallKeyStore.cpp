/*
 * Keeps issued keys per client in oldest-first deques and, beside them, one deque of every issue
 * in time order. Each public method holds the mutex; add and candidates first purge expired issues
 * from the front of that time-ordered deque, and live_ counts the keys still stored, so take can
 * tell whether its removal found anything.
 */
#include "service/CallKeyStore.h"

#include <algorithm>

namespace k3::drawd {

void CallKeyStore::remove(const std::string& client, const std::string& key) {
  const auto found = byClient_.find(client);
  if (found == byClient_.end()) return;
  auto& keys = found->second;
  const auto it = std::find_if(keys.begin(), keys.end(), [&](const Issued& issued) { return issued.key == key; });
  if (it == keys.end()) return;
  keys.erase(it);
  --live_;
  if (keys.empty()) byClient_.erase(found);
}

void CallKeyStore::dropExpired(Clock::time_point now) {
  // Every key lives equally long, so issue order is expiry order.
  while (!order_.empty() && order_.front().expiry <= now) {
    remove(order_.front().client, order_.front().key);
    order_.pop_front();
  }
}

void CallKeyStore::add(const std::string& client, const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  dropExpired(now);
  auto& keys = byClient_[client];
  // Reaching perClient drops the client's oldest key; its entry in order_ stays until it reaches
  // the front.
  if (keys.size() >= limits_.perClient) {
    keys.pop_front();
    --live_;
  }
  keys.push_back({key, now + limits_.lifetime});
  ++live_;
  order_.push_back({client, key, now + limits_.lifetime});
  // The cap counts entries of order_, which may name keys already taken or evicted.
  while (order_.size() > limits_.total) {
    remove(order_.front().client, order_.front().key);
    order_.pop_front();
  }
}

std::vector<std::string> CallKeyStore::candidates(const std::string& client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  dropExpired(now);
  std::vector<std::string> keys;
  const auto found = byClient_.find(client);
  if (found == byClient_.end()) return keys;
  for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
    if (it->expiry > now) keys.push_back(it->key);
  }
  return keys;
}

bool CallKeyStore::take(const std::string& client, const std::string& key) {
  std::lock_guard lock(mutex_);
  const std::size_t before = live_;
  remove(client, key);
  // live_ drops only when remove found the key.
  return live_ < before;
}

std::size_t CallKeyStore::size() const {
  std::lock_guard lock(mutex_);
  return live_;
}

}  // namespace k3::drawd
