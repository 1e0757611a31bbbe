#pragma once
// The service that service_request_fuzz answers with: its key secret, its client's address and
// its clock, fixed so that a call enciphered beforehand under its call key (the seeds that
// service_request_seeds writes) deciphers there and reaches the call's handler.
#include <cstdint>
#include <string>

#include "service/protocol/CallKeys.h"

namespace k3::drawd::fuzz {

inline constexpr const char* kKeySecret = "the server secret of the fuzz target";
inline constexpr const char* kClientAddress = "10.0.0.1";
inline constexpr std::int64_t kNow = 1765438123;

// The key of the target's handshake, which its calls are enciphered under.
inline std::string targetCallKey() { return CallKeys(kKeySecret).keyFor(kClientAddress, CallKeys::slotAt(kNow)); }

// The first byte of an input: which way in (its value modulo 3), and draws or none (0x10).
enum Way : std::uint8_t { kConnectionBytes = 0, kPostBody = 1, kRequestText = 2 };
inline constexpr std::uint8_t kNoDraws = 0x10;

// The first byte that picks `way` with or without the sample draws.
inline std::uint8_t firstByte(Way way, bool withDraws) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (byte % 3 == way && ((byte & kNoDraws) == 0) == withDraws) return static_cast<std::uint8_t>(byte);
  }
  return 0;
}

}  // namespace k3::drawd::fuzz
