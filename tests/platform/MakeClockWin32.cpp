#include <windows.h>

#include <string_view>

#include "platform/win32/system/Win32Clock.h"
#include "tests/platform/MakeClock.h"

namespace k3::test {

std::unique_ptr<Clock> makeClock() { return std::make_unique<Win32Clock>(); }

bool enterTimeZone(const char* name) {
  // Windows names its zones after their standard time, and several names share one set of
  // rules (Wine picks the first that matches TZ).
  struct ZoneName {
    std::string_view tz;
    std::wstring_view windows;
  };
  constexpr ZoneName kNames[] = {
      {"Asia/Shanghai", L"China Standard Time"},
  };
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (::GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return false;
  for (const ZoneName& known : kNames) {
    if (known.tz == name && known.windows == zone.TimeZoneKeyName) return true;
  }
  return false;
}

}  // namespace k3::test
