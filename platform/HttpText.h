#pragma once
// The text rules of HTTP/1.1 that both HTTP clients, the draw service's request parser and the
// tests' server apply the same way: names compared without case, tokens and token lists,
// Content-Length values, and the deadline that bounds an exchange.  Portable: no OS headers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/AsciiCase.h"

namespace k3 {

// Sent when a caller's headers carry no User-Agent: the one a Windows browser component
// would send, as some servers refuse requests without one.
inline constexpr const char* kBrowserUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// The updater's download announces itself as the older component it has always named.
inline constexpr const char* kDownloadUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

// Without the spaces and tabs around it.
std::string_view trimmedHttpBlanks(std::string_view text);

// A token as HTTP defines it (header names, methods): letters, digits and !#$%&'*+-.^_`|~,
// at least one.  Anything else in a name could smuggle a second header or request.
bool isHttpToken(std::string_view text);

// A header value that can go out on one line: no CR, LF or NUL.
bool isHttpFieldValue(std::string_view value);

// Whether the comma-separated `list` (blanks around elements allowed) holds `token`, without
// regard to case ("close" in "Keep-Alive, Close").
bool listHasToken(std::string_view list, std::string_view token);

// The last element of a comma-separated list, without blanks ("chunked" of "gzip, chunked").
std::string_view lastListElement(std::string_view list);

// Up to 18 digits can never overflow a 64-bit length; a longer one is beyond any body we take.
inline constexpr std::size_t kMaxContentLengthDigits = 18;

// A Content-Length value: decimal digits only (no sign, no other characters), blanks around
// them allowed, at most `maxDigits` of them; nullopt for anything else, the empty value too.
std::optional<std::int64_t> parseContentLength(std::string_view text, std::size_t maxDigits = kMaxContentLengthDigits);

// The end of an exchange's time: each wait gets what is left of it.
class HttpDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // `ms` from `start` (from now by default); at least 1 ms, so a time-out of 0 still lets the
  // first wait look once.
  explicit HttpDeadline(int ms, Clock::time_point start = Clock::now());

  Clock::time_point end() const { return end_; }
  // Rounded up, so that a wait does not end just before the deadline and spin; 0 once passed.
  int remainingMs() const;

 private:
  Clock::time_point end_;
};

}  // namespace k3
