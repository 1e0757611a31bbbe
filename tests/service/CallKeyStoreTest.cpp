/*
 * Checks the store of one-use call keys kept for each client address. candidates lists a client's
 * live keys newest first, and take removes a key only for the client it was added for. Keys lapse
 * once their lifetime has passed, and the oldest give way when one client or the whole store is
 * over its bound. Every time is an explicit point after a zero clock, so expiry is checked without
 * waiting.
 */
#include <gtest/gtest.h>

#include "service/CallKeyStore.h"

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;
using Clock = CallKeyStore::Clock;

// Builds names such as "k4" from a prefix and a number, so many distinct keys and clients can be
// made in a loop.
std::string named(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

TEST(CallKeyStore, KeysBelongToTheirClientAndAreUsedOnce) {
  CallKeyStore store;
  const Clock::time_point t0{};
  store.add("10.0.0.1", "a1", t0);
  store.add("10.0.0.1", "a2", t0 + 1s);
  store.add("10.0.0.2", "b1", t0 + 1s);
  EXPECT_EQ(store.candidates("10.0.0.1", t0 + 2s), (std::vector<std::string>{"a2", "a1"}));  // newest first
  EXPECT_EQ(store.candidates("10.0.0.2", t0 + 2s), (std::vector<std::string>{"b1"}));
  EXPECT_TRUE(store.candidates("10.0.0.3", t0 + 2s).empty());
  // Another client naming a real key gets nothing and does not use it up, so the owner can still
  // take it on the next line.
  EXPECT_FALSE(store.take("10.0.0.2", "a1"));  // not that client's key
  EXPECT_TRUE(store.take("10.0.0.1", "a1"));
  EXPECT_FALSE(store.take("10.0.0.1", "a1"));  // used already
  EXPECT_EQ(store.candidates("10.0.0.1", t0 + 2s), (std::vector<std::string>{"a2"}));
  EXPECT_EQ(store.size(), 2u);
}

TEST(CallKeyStore, KeysExpireAfterTheirLifetime) {
  CallKeyStore store({.lifetime = 60s, .perClient = 64, .total = 1000});
  const Clock::time_point t0{};
  store.add("c", "old", t0);
  store.add("c", "new", t0 + 30s);
  EXPECT_EQ(store.candidates("c", t0 + 59s).size(), 2u);
  // A key is gone at exactly its lifetime: added at t0 with 60 s, it is out at t0+60s, while the
  // key added at t0+30s lasts until t0+90s.
  EXPECT_EQ(store.candidates("c", t0 + 60s), (std::vector<std::string>{"new"}));
  EXPECT_FALSE(store.take("c", "old"));
  EXPECT_TRUE(store.candidates("c", t0 + 90s).empty());
  EXPECT_EQ(store.size(), 0u);
}

TEST(CallKeyStore, OldestKeysGiveWayPerClientAndInTotal) {
  CallKeyStore store({.lifetime = 60s, .perClient = 3, .total = 5});
  const Clock::time_point t0{};
  // With three keys allowed per client, the fourth key pushes out k1.
  for (int i = 1; i <= 4; ++i) store.add("busy", named("k", i), t0);
  EXPECT_EQ(store.candidates("busy", t0), (std::vector<std::string>{"k4", "k3", "k2"}));
  store.add("other", "o1", t0);
  store.add("other", "o2", t0);
  // busy holds three keys and other holds two, so this sixth key takes the store over its total of
  // five.
  store.add("third", "t1", t0);  // six issued since the start: the oldest live one goes
  EXPECT_LE(store.size(), 5u);
  EXPECT_EQ(store.candidates("third", t0), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(store.candidates("other", t0).size(), 2u);
  // Heavy use never grows the store beyond its bound.
  for (int i = 0; i < 10000; ++i) {
    // The keys are 1 ms apart and span ten seconds, well inside the 60 s lifetime, so only the two
    // bounds can keep the store small.
    store.add(named("client", i % 100), named("x", i), t0 + std::chrono::milliseconds(i));
  }
  EXPECT_LE(store.size(), 5u);
}

}  // namespace
}  // namespace k3::drawd
