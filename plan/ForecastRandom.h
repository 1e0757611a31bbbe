#pragma once
// The generator every forecast draws from: a 32-bit linear congruential sequence, so the
// same seed gives the same forecast on every installation.
#include <cstdint>

namespace k3 {

class ForecastRandom {
 public:
  explicit ForecastRandom(std::int32_t seed) : state_(static_cast<std::uint32_t>(seed)) {}

  // 0 .. 32767
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

  // lo .. hi, for 0 <= lo < hi
  int inRange(int lo, int hi) { return lo + next() % (hi - lo + 1); }

  int die() { return inRange(1, 6); }

 private:
  std::uint32_t state_;
};

}  // namespace k3
