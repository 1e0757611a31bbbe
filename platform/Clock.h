#pragma once
// The system clock: Unix time and the local wall-clock time.  Draw times are Beijing time and
// never go through the machine's zone.
#include <cstdint>

namespace k3 {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t unixNow() = 0;  // seconds since 1970-01-01 00:00 UTC
  virtual LocalDateTime localNow() = 0;
  virtual std::uint64_t millisecondsSinceStart() = 0;
};

}  // namespace k3
