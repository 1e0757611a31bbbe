#pragma once
// The clock the draw schedule runs on: the system's Unix time plus a settable offset, which
// follows the data service's clock.
#include <cstdint>

#include "platform/Clock.h"

namespace k3 {

class ServerClock {
 public:
  static constexpr std::int64_t kMostTrustedGap = 86400;  // seconds

  explicit ServerClock(Clock& clock) : clock_(&clock) {}

  // From now on `now` reads the given time as it advances with the system clock.
  void setServerTime(std::int64_t unixSeconds) { offset_ = unixSeconds - clock_->unixNow(); }
  // The service's time as a reply states it, on arrival.  One more than a day away from `now`
  // is a broken header or proxy rather than a clock error, and is ignored; a second either way
  // is only the header's rounding, and the countdown keeps its pace.
  void followServiceTime(std::int64_t serviceTime) {
    const std::int64_t gap = serviceTime - now();
    if (gap > kMostTrustedGap || gap < -kMostTrustedGap || (gap >= -1 && gap <= 1)) return;
    setServerTime(serviceTime);
  }
  std::int64_t now() const { return clock_->unixNow() + offset_; }
  std::int64_t offset() const { return offset_; }

 private:
  Clock* clock_;
  std::int64_t offset_ = 0;  // seconds; 64 bits so that nothing wraps in 2038
};

}  // namespace k3
