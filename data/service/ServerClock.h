#pragma once
// The clock the draw schedule runs on: the system's Unix time plus a settable offset.
#include <cstdint>

#include "platform/Clock.h"

namespace k3 {

class ServerClock {
 public:
  explicit ServerClock(Clock& clock) : clock_(&clock) {}

  // From now on `now` reads the given time as it advances with the system clock.
  void setServerTime(std::int64_t unixSeconds) { offset_ = unixSeconds - clock_->unixNow(); }
  std::int64_t now() const { return clock_->unixNow() + offset_; }
  std::int64_t offset() const { return offset_; }

 private:
  Clock* clock_;
  std::int64_t offset_ = 0;  // seconds; 64 bits so that nothing wraps in 2038
};

}  // namespace k3
