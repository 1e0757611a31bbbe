#pragma once
// Date-time texts of the data service ("2026-12-11 15:20:00", Beijing time) and the calendar
// arithmetic around them.  Pure computation: the machine's time zone plays no part.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "text/CivilDate.h"

namespace k3 {

// "YYYY-MM-DD HH:MM:SS"; "/" may separate the date, fields may have one digit, the seconds or
// the whole time may be left out, blanks around the text are ignored.  Nothing for a text that
// is not a real calendar date and time.
std::optional<LocalDateTime> parseDateTimeText(std::string_view text);

// "YYYY-MM-DD HH:MM:SS".
std::string dateTimeText(const LocalDateTime& dateTime);

// Seconds from the naive date-time 1970-01-01 00:00:00 to the given one.
std::int64_t secondsSinceEpochDateTime(const LocalDateTime& dateTime);

// A date-time of Beijing time (UTC+8 all year, the lottery's time) as Unix seconds.
std::int64_t beijingTimeToUnix(const LocalDateTime& beijing);

// Seconds since the local date-time 1970-01-01 08:00:00: Unix time wherever the clock runs on
// UTC+8, as the service expects; unixTimeText writes it as decimal text.
std::int64_t unixTimeSeconds(const LocalDateTime& local);
std::string unixTimeText(const LocalDateTime& local);

}  // namespace k3
