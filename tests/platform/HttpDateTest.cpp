// The Date header as servers write it: the one form they should send and the two older forms
// that a reader must still take.  Anything else is no date.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/HttpDate.h"

namespace k3 {
namespace {

constexpr std::int64_t k0800 = 1796976000;  // Fri, 11 Dec 2026 08:00:00 GMT

TEST(HttpDate, ReadsTheThreeForms) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> unix;
  } cases[] = {
      {"Fri, 11 Dec 2026 08:00:00 GMT", k0800},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},
      {"  Fri, 11 Dec 2026 08:00:00 GMT ", k0800},
      {"fri, 11 dec 2026 08:00:00 gmt", k0800},
      {"Friday, 11-Dec-26 08:00:00 GMT", k0800},  // the obsolete RFC 850 form
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Fri Dec 11 08:00:00 2026", k0800},  // C's asctime
      {"Sun Nov  6 08:49:37 1994", 784111777},
      // Not dates.
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"Fri, 11 Dec 2026 08:00:00", std::nullopt},
      {"Fri, 11 Dec 2026 08:00:00 CST", std::nullopt},
      {"Fri, 11 Dec 2026 08:00 GMT", std::nullopt},
      {"Fri, 32 Dec 2026 08:00:00 GMT", std::nullopt},
      {"Fri, 29 Feb 2026 08:00:00 GMT", std::nullopt},
      {"Fri, 11 Dex 2026 08:00:00 GMT", std::nullopt},
      {"Fri, 11 Dec 2026 24:00:00 GMT", std::nullopt},
      {"Fri, 11 Dec 2026 08:60:00 GMT", std::nullopt},
      {"Fri, 11 Dec 2026 08:00:61 GMT", std::nullopt},
      {"Fri, 11 Dec 1969 08:00:00 GMT", std::nullopt},
      {"Fri, 11 Dec 20261 08:00:00 GMT", std::nullopt},
      {"Fri, 11 Dec 2026 08:00:00 GMT trailing", std::nullopt},
      {"Fri, -1 Dec 2026 08:00:00 GMT", std::nullopt},
      {"Fri Dec 11 08:00:00 26", std::nullopt},
      {std::string("Fri, 11 Dec 2026 08:00:00 GMT\0", 30), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHttpDate(c.text), c.unix) << c.text;
}

}  // namespace
}  // namespace k3
