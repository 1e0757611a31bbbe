#pragma once
// The system clock on Linux.  Local time follows the TZ variable, as the C library reads it.
#include "platform/Clock.h"

namespace k3 {

class PosixClock : public Clock {
 public:
  std::int64_t unixNow() override;
  LocalDateTime localNow() override;
  std::uint64_t millisecondsSinceStart() override;
};

}  // namespace k3
