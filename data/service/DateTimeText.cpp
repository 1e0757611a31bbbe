/*
 * Parses and writes the service's date-time texts and turns them into seconds. parseDateTimeText
 * reads the fields through readNumber with one cursor moving along the text, and checks the month,
 * day and time ranges only at the end. secondsSinceEpochDateTime counts whole days with
 * daysFromCivil, and the Unix conversions subtract eight hours, so Beijing 1970-01-01 08:00:00
 * gives 0.
 */
#include "data/service/DateTimeText.h"

#include <cstdio>

namespace k3 {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kEightHours = 8 * 3600;

// Reads 1 to `maxDigits` decimal digits at `at`; -1 when there is none.
int readNumber(std::string_view text, std::size_t& at, int maxDigits) {
  int value = 0, count = 0;
  while (at < text.size() && count < maxDigits && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    ++count;
  }
  // A field with no digits becomes -1, which the final range check rejects; the year is checked at
  // once instead.
  return count == 0 ? -1 : value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<LocalDateTime> parseDateTimeText(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  std::size_t at = 0;
  LocalDateTime result;
  result.year = readNumber(text, at, 4);
  // The year must be positive and be followed by "-" or "/".
  if (result.year < 1 || at >= text.size() || (text[at] != '-' && text[at] != '/')) return std::nullopt;
  const char dateSeparator = text[at++];
  result.month = readNumber(text, at, 2);
  // The day's separator must match the month's, so "2026-1/5" is refused.
  if (at >= text.size() || text[at] != dateSeparator) return std::nullopt;
  ++at;
  result.day = readNumber(text, at, 2);
  result.hour = result.minute = result.second = 0;
  if (at < text.size()) {
    // Anything after the day must begin with blanks, followed by the time.
    if (!isBlank(text[at])) return std::nullopt;
    while (at < text.size() && isBlank(text[at])) ++at;
    result.hour = readNumber(text, at, 2);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    result.minute = readNumber(text, at, 2);
    if (at < text.size() && text[at] == ':') {
      ++at;
      result.second = readNumber(text, at, 2);
    }
    // Any character left after the minutes or seconds fails the parse.
    if (at != text.size()) return std::nullopt;
  }
  // Example: "2026/2/30" fails the daysInMonth check, while "2026/1/5 9:3" gives 2026-01-05
  // 09:03:00.
  if (result.month < 1 || result.month > 12 || result.day < 1 || result.day > daysInMonth(result.year, result.month) ||
      result.hour < 0 || result.hour > 23 || result.minute < 0 || result.minute > 59 || result.second < 0 ||
      result.second > 59) {
    return std::nullopt;
  }
  return result;
}

std::string dateTimeText(const LocalDateTime& dateTime) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", dateTime.year, dateTime.month, dateTime.day,
                dateTime.hour, dateTime.minute, dateTime.second);
  return buffer;
}

std::int64_t secondsSinceEpochDateTime(const LocalDateTime& dateTime) {
  return daysFromCivil(dateTime.year, dateTime.month, dateTime.day) * kSecondsPerDay + dateTime.hour * 3600 +
         dateTime.minute * 60 + dateTime.second;
}

std::int64_t beijingTimeToUnix(const LocalDateTime& beijing) {
  return secondsSinceEpochDateTime(beijing) - kEightHours;
}

std::int64_t unixTimeSeconds(const LocalDateTime& local) { return beijingTimeToUnix(local); }

std::string unixTimeText(const LocalDateTime& local) { return std::to_string(unixTimeSeconds(local)); }

}  // namespace k3
