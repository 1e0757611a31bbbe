#include "platform/posix/PosixClock.h"

#include <time.h>

namespace k3 {

std::int64_t PosixClock::unixNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

LocalDateTime PosixClock::localNow() {
  const time_t now = ::time(nullptr);
  ::tzset();  // localtime_r need not look at TZ again by itself
  tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint64_t PosixClock::millisecondsSinceStart() {
  // Boot time counts suspended time too, like the Windows tick count.
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace k3
