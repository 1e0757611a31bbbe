#pragma once
// The Windows system clock and the machine's time-zone rules.
#include "platform/Clock.h"

namespace k3 {

class Win32Clock : public Clock {
 public:
  std::int64_t unixNow() override;
  LocalDateTime localNow() override;
  // By the rules of the date's own year.  Fields out of range carry over (day 0 is the last
  // day of the month before), as mktime does on other systems.
  std::int64_t localToUnix(const LocalDateTime& local) override;
  std::uint64_t millisecondsSinceStart() override;
};

}  // namespace k3
