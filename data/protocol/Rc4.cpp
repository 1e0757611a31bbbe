#include "data/protocol/Rc4.h"

#include <utility>

namespace k3 {

Rc4Key::Rc4Key(std::string_view key) {
  for (int i = 0; i < 256; ++i) state_[i] = static_cast<std::uint8_t>(i);
  if (key.empty()) return;  // no key: the identity permutation
  std::uint8_t j = 0;
  std::size_t k = 0;  // walks the key round and round, without a division per step
  for (int i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + state_[i] + static_cast<std::uint8_t>(key[k]));
    std::swap(state_[i], state_[j]);
    if (++k == key.size()) k = 0;
  }
}

std::string rc4(std::string_view data, const Rc4Key& key) {
  std::string out(data);
  Rc4Stream(key).apply(out.data(), out.size());
  return out;
}

std::string rc4(std::string_view data, std::string_view key) { return rc4(data, Rc4Key(key)); }

}  // namespace k3
