#pragma once
// The service's wall clock, in Unix seconds.
#include <chrono>
#include <cstdint>

namespace k3::drawd {

inline std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace k3::drawd
