/*
 * Converts between Unix seconds and Beijing wall-clock time by adding the fixed offset and
 * splitting the result into days since the epoch and seconds of the day. civilFromDays and
 * daysFromCivil do the calendar part. It also formats and parses the two fixed-width text forms,
 * rejecting any text of the wrong shape or any impossible date or time.
 */
#include "service/draws/BeijingTime.h"

#include <cstdio>

namespace k3::drawd {
namespace {

// Reads exactly `count` decimal digits at `pos`.
std::optional<int> digitsAt(std::string_view text, std::size_t pos, std::size_t count) {
  // If the range runs past the end of the text the result is nullopt, so nothing is read out of
  // bounds.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Rounds toward negative infinity. For example, -1 / 86400 truncates to 0, but floorDiv gives -1,
// so one second before the epoch falls on the previous day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool isValidDate(const CivilDate& date) {
  // The years are limited to four digits, to match both text forms.
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= daysInMonth(date.year, date.month);
}

CivilDate addDays(const CivilDate& date, int days) { return civilFromDays(daysFromCivil(date) + days); }

BeijingDateTime beijingFromUnix(std::int64_t unixSeconds) {
  const std::int64_t local = unixSeconds + kBeijingOffsetSeconds;
  const std::int64_t days = floorDiv(local, 86400);
  // Because the days were floored, this stays in 0..86399. For local time -1, days is -1 and the
  // second of the day is 86399.
  const auto secondOfDay = static_cast<int>(local - days * 86400);
  return {civilFromDays(days), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
}

std::int64_t unixFromBeijing(const BeijingDateTime& time) {
  // Does no range checks. For valid fields it is the inverse of beijingFromUnix.
  return daysFromCivil(time.date) * 86400 + time.hour * 3600 + time.minute * 60 + time.second - kBeijingOffsetSeconds;
}

std::string formatDateTime(const BeijingDateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.date.year, time.date.month, time.date.day,
                time.hour, time.minute, time.second);
  return text;
}

std::optional<BeijingDateTime> parseDateTime(std::string_view text) {
  // The length and separators are checked before any digit is read.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  const auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const CivilDate date{*year, *month, *day};
  // Rejects dates such as the 31st of a 30-day month, and rejects an hour of 24.
  if (!isValidDate(date) || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return BeijingDateTime{date, *hour, *minute, *second};
}

std::string formatDatePrefix(const CivilDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

std::optional<CivilDate> parseDatePrefix(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 4, 2), day = digitsAt(text, 6, 2);
  if (!year || !month || !day) return std::nullopt;
  const CivilDate date{*year, *month, *day};
  if (!isValidDate(date)) return std::nullopt;
  return date;
}

}  // namespace k3::drawd
