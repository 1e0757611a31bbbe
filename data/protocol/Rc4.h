#pragma once
// The RC4 stream cipher.  Enciphering and deciphering are the same operation and keep the
// length.  A key's schedule is made once (`Rc4Key`) and each message runs its own stream
// from a copy of it, so a key used for many messages is scheduled only once.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace k3 {

class Rc4Key {
 public:
  explicit Rc4Key(std::string_view key);

 private:
  friend class Rc4Stream;
  std::array<std::uint8_t, 256> state_;
};

// The key stream of one message.
class Rc4Stream {
 public:
  explicit Rc4Stream(const Rc4Key& key) : state_(key.state_) {}

  std::uint8_t next() {
    i_ = static_cast<std::uint8_t>(i_ + 1);
    const std::uint8_t si = state_[i_];
    j_ = static_cast<std::uint8_t>(j_ + si);
    const std::uint8_t sj = state_[j_];
    state_[i_] = sj;
    state_[j_] = si;
    return state_[static_cast<std::uint8_t>(si + sj)];
  }
  // XORs `size` bytes in place with the stream.
  void apply(char* data, std::size_t size) {
    for (std::size_t n = 0; n < size; ++n) data[n] = static_cast<char>(static_cast<std::uint8_t>(data[n]) ^ next());
  }

 private:
  std::array<std::uint8_t, 256> state_;
  std::uint8_t i_ = 0, j_ = 0;
};

std::string rc4(std::string_view data, std::string_view key);
std::string rc4(std::string_view data, const Rc4Key& key);

}  // namespace k3
