#include "platform/win32/Win32Clock.h"

#include <windows.h>

#include "platform/win32/Win32Error.h"
#include "text/CivilDate.h"

namespace k3 {
namespace {

constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;  // 1970-01-01 00:00 UTC
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t fileTimeValue(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME fileTimeOf(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local fields as seconds on a clock without a zone, carrying fields that are out of range.
std::int64_t wallSeconds(const LocalDateTime& local) {
  // Months past December (or before January) carry into the year; days carry on their own.
  const std::int64_t carriedYears = floorDivide(static_cast<std::int64_t>(local.month) - 1, 12);
  const auto year = static_cast<int>(local.year + carriedYears);
  const auto month = static_cast<int>(local.month - carriedYears * 12);
  return daysFromCivil(year, month, local.day) * kSecondsPerDay + static_cast<std::int64_t>(local.hour) * 3600 +
         static_cast<std::int64_t>(local.minute) * 60 + local.second;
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

std::int64_t Win32Clock::localToUnix(const LocalDateTime& local) {
  const std::int64_t wall = wallSeconds(local);
  // Normalised fields through a file time, which the conversion below insists on.
  SYSTEMTIME localTime{};
  const FILETIME wallFileTime = fileTimeOf(wall * kFileTimeUnitsPerSecond + kUnixEpochAsFileTime);
  if (!::FileTimeToSystemTime(&wallFileTime, &localTime)) {
    logLastError(L"FileTimeToSystemTime");
    return wall;
  }
  // The rules of that year, not this year's: summer-time dates and offsets change.
  TIME_ZONE_INFORMATION zone{};
  const bool haveYearRules = ::GetTimeZoneInformationForYear(localTime.wYear, nullptr, &zone) != FALSE;
  if (!haveYearRules) logLastError(L"GetTimeZoneInformationForYear");
  SYSTEMTIME utc{};
  if (!::TzSpecificLocalTimeToSystemTime(haveYearRules ? &zone : nullptr, &localTime, &utc)) {
    logLastError(L"TzSpecificLocalTimeToSystemTime");
    return wall;
  }
  FILETIME utcFileTime{};
  if (!::SystemTimeToFileTime(&utc, &utcFileTime)) {
    logLastError(L"SystemTimeToFileTime");
    return wall;
  }
  return floorDivide(fileTimeValue(utcFileTime) - kUnixEpochAsFileTime, kFileTimeUnitsPerSecond);
}

std::uint64_t Win32Clock::millisecondsSinceStart() { return ::GetTickCount64(); }

}  // namespace k3
