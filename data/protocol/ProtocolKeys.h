#pragma once
// The two shared secrets of the data-service protocol.  Client and service build them the
// same way at run time; the whole key never stands in the program as one text.
#include <string>

namespace k3 {

// Fixed key: inner layer of the request, outer layer of the reply data, handshake data.
const std::string& builtinKey();

// Inner layer of the reply data: the call's random number (0..9999) times a fixed factor,
// as decimal text.  64-bit arithmetic: no overflow for any random number.
std::string replyKey(long long rand);

}  // namespace k3
