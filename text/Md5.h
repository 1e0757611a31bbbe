#pragma once
// MD5 digest (RFC 1321).  The plan seeds are derived from it, so it must match the
// standard digest bit for bit; it is not used for anything that needs security.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace k3 {

std::array<std::uint8_t, 16> md5(std::string_view bytes);

// The digest as 32 upper-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace k3
