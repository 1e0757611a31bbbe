#pragma once
// The RC4 stream cipher.  A new state for every use; enciphering and deciphering are the
// same operation and keep the length.
#include <string>
#include <string_view>

namespace k3 {

std::string rc4(std::string_view data, std::string_view key);

}  // namespace k3
