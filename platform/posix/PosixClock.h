#pragma once
// The system clock on Linux.  Local time follows the TZ variable, as the C library reads it.
#include "platform/Clock.h"

namespace k3 {

class PosixClock : public Clock {
 public:
  std::int64_t unixNow() override;
  LocalDateTime localNow() override;
  // Fields out of range carry over (day 0 is the last day of the month before), as mktime does.
  std::int64_t localToUnix(const LocalDateTime& local) override;
  std::uint64_t millisecondsSinceStart() override;
};

}  // namespace k3
