#pragma once
// Holds a download to a number of bytes per second.  The pace is measured from the moment
// the limit was set, so a new limit applies at once and a burst before it is not repaid.
#include <cstdint>

namespace k3 {

class SpeedLimiter {
 public:
  // 0: no limit.  `transferred` is the byte count so far, `nowMs` any steady clock.
  void setLimit(std::int64_t bytesPerSecond, std::int64_t nowMs, std::int64_t transferred);
  std::int64_t limit() const { return bytesPerSecond_; }

  // How long to hold back before reading more, so that the average stays at the limit.
  std::int64_t waitMs(std::int64_t nowMs, std::int64_t transferred) const;
  // The most to read at once: under a limit a quarter second's worth, so the pace is even.
  std::int64_t chunkBytes(std::int64_t usual) const;

 private:
  std::int64_t bytesPerSecond_ = 0;
  std::int64_t sinceMs_ = 0;
  std::int64_t sinceBytes_ = 0;
};

}  // namespace k3
