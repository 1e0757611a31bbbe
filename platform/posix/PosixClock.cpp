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

std::int64_t PosixClock::localToUnix(const LocalDateTime& local) {
  tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;  // the zone's rules decide whether summer time applies
  return static_cast<std::int64_t>(::mktime(&fields));
}

std::uint64_t PosixClock::millisecondsSinceStart() {
  // Boot time counts suspended time too, like the Windows tick count.
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace k3
