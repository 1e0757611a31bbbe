/*
 * Checks LocalDateTime text both ways and its count of Unix seconds. parseDateTimeText takes the
 * dash form, slashes, unpadded fields, a missing seconds or time part and whitespace around the
 * text, and refuses the rest, out-of-range fields and days the calendar lacks among them;
 * dateTimeText writes the zero-padded dash form.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/service/DateTimeText.h"

namespace k3 {
namespace {

TEST(DateTimeText, ParsesTheServiceFormAndItsVariants) {
  struct Case {
    const char* text;
    // An empty optional means the text must be refused: 1900-02-29 fails because a century year
    // has a leap day only when divisible by 400, while 2024-02-29 passes.
    std::optional<LocalDateTime> parsed;
  } cases[] = {
      {"2026-12-11 15:20:00", LocalDateTime{2026, 12, 11, 15, 20, 0}},
      {"1970-01-01 08:00:00", LocalDateTime{1970, 1, 1, 8, 0, 0}},
      {" 2024-02-29 23:59:59\r\n", LocalDateTime{2024, 2, 29, 23, 59, 59}},
      {"2026/1/5 7:05:09", LocalDateTime{2026, 1, 5, 7, 5, 9}},
      {"2026-12-11 15:20", LocalDateTime{2026, 12, 11, 15, 20, 0}},
      {"2026-12-11", LocalDateTime{2026, 12, 11, 0, 0, 0}},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"2026-12-11 15:20:00x", std::nullopt},
      {"2026-12-11T15:20:00", std::nullopt},
      {"2026-12/11 15:20:00", std::nullopt},
      {"2026-13-01 00:00:00", std::nullopt},
      {"2026-00-01 00:00:00", std::nullopt},
      {"2025-02-29 00:00:00", std::nullopt},
      {"1900-02-29 00:00:00", std::nullopt},
      {"2026-04-31 00:00:00", std::nullopt},
      {"2026-12-11 24:00:00", std::nullopt},
      {"2026-12-11 23:60:00", std::nullopt},
      {"2026-12-11 23:59:60", std::nullopt},
      {"2026-12-11 :20:00", std::nullopt},
      {"0000-01-01 00:00:00", std::nullopt},
      {"99999-01-01 00:00:00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDateTimeText(c.text), c.parsed) << c.text;
}

TEST(DateTimeText, WritesTheServiceForm) { EXPECT_EQ(dateTimeText({2026, 1, 5, 7, 5, 9}), "2026-01-05 07:05:09"); }

TEST(DateTimeText, UnixTimeTextCountsFromEightOClockOnNewYear1970) {
  struct Case {
    LocalDateTime local;
    const char* text;
  } cases[] = {
      {{1970, 1, 1, 8, 0, 0}, "0"},
      {{1970, 1, 1, 0, 0, 0}, "-28800"},
      {{2026, 12, 11, 15, 10, 0}, "1796973000"},
      {{2038, 1, 19, 11, 14, 8}, "2147483648"},  // past the 32-bit limit
  };
  // unixTimeText reads the time as eight hours ahead of UTC, so midnight on 1970-01-01 is 8 * 3600
  // = 28800 seconds before the zero point, giving -28800; 2147483648 is one above the largest
  // 32-bit signed value.
  for (const auto& c : cases) EXPECT_EQ(unixTimeText(c.local), c.text) << dateTimeText(c.local);
}

}  // namespace
}  // namespace k3
