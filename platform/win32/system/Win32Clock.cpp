#include "platform/win32/system/Win32Clock.h"

#include <windows.h>

namespace k3 {
namespace {

constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;  // 1970-01-01 00:00 UTC
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;

std::int64_t fileTimeValue(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::int64_t Win32Clock::unixNow() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return (fileTimeValue(now) - kUnixEpochAsFileTime) / kFileTimeUnitsPerSecond;
}

LocalDateTime Win32Clock::localNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::uint64_t Win32Clock::millisecondsSinceStart() { return ::GetTickCount64(); }

}  // namespace k3
