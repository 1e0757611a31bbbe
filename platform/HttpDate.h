#pragma once
// The Date header of HTTP replies: the server's clock at the moment it replied.
#include <cstdint>
#include <optional>
#include <string_view>

namespace k3 {

// Unix seconds of an HTTP date: "Fri, 11 Dec 2026 08:00:00 GMT", or one of the two older forms
// a reader must still take ("Friday, 11-Dec-26 08:00:00 GMT", "Fri Dec 11 08:00:00 2026").
// Nothing for any other text, a date that is not in the calendar, or one before 1970.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace k3
