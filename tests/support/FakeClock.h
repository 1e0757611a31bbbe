#pragma once
// A clock for tests: time stands still until a test moves it.  Local time is the Unix time
// shifted by a fixed zone offset (UTC+8 unless a test changes it).
#include <cstdint>

#include "platform/Clock.h"
#include "text/CivilDate.h"

namespace k3::test {

class FakeClock : public Clock {
 public:
  std::int64_t unixNow() override { return unix; }
  LocalDateTime localNow() override { return fromSeconds(unix + zoneOffset); }
  std::uint64_t millisecondsSinceStart() override { return milliseconds; }

  void advance(std::int64_t seconds) {
    unix += seconds;
    milliseconds += static_cast<std::uint64_t>(seconds) * 1000;
  }

  std::int64_t unix = 1796973000;  // 2026-12-11 15:10:00 in UTC+8
  std::int64_t zoneOffset = 8 * 3600;
  std::uint64_t milliseconds = 123456;

 private:
  static LocalDateTime fromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    const CivilDate date = civilFromDays(days);
    LocalDateTime local;
    local.year = date.year;
    local.month = date.month;
    local.day = date.day;
    local.hour = static_cast<int>(rest / 3600);
    local.minute = static_cast<int>(rest / 60 % 60);
    local.second = static_cast<int>(rest % 60);
    return local;
  }
};

}  // namespace k3::test
