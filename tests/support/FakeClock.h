#pragma once
// A clock for tests: time stands still until a test moves it.  Local time is the Unix time
// shifted by a fixed zone offset (UTC+8 unless a test changes it).
#include <cstdint>

#include "platform/Clock.h"

namespace k3::test {

class FakeClock : public Clock {
 public:
  std::int64_t unixNow() override { return unix; }
  LocalDateTime localNow() override { return fromDays(unix + zoneOffset); }
  std::int64_t localToUnix(const LocalDateTime& local) override {
    return daysFromCivil(local.year, local.month, local.day) * 86400 + local.hour * 3600 + local.minute * 60 +
           local.second - zoneOffset;
  }
  std::uint64_t millisecondsSinceStart() override { return milliseconds; }

  void advance(std::int64_t seconds) {
    unix += seconds;
    milliseconds += static_cast<std::uint64_t>(seconds) * 1000;
  }

  std::int64_t unix = 1796973000;  // 2026-12-11 15:10:00 in UTC+8
  std::int64_t zoneOffset = 8 * 3600;
  std::uint64_t milliseconds = 123456;

 private:
  static std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
  }

  static LocalDateTime fromDays(std::int64_t seconds) {
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    LocalDateTime local;
    local.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    local.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    local.year = static_cast<int>(yoe + era * 400 + (local.month <= 2));
    local.hour = static_cast<int>(rest / 3600);
    local.minute = static_cast<int>(rest / 60 % 60);
    local.second = static_cast<int>(rest % 60);
    return local;
  }
};

}  // namespace k3::test
