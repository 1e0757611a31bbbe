#pragma once
// Redirects as a browser's HTTP object follows them: to http and https addresses only, never
// from https down to http (that would send the request in the clear), at most five in a row.
#include <string>
#include <string_view>

namespace k3 {

inline constexpr int kMaxHttpRedirects = 5;

enum class RedirectVerdict {
  NotARedirect,  // the reply is the answer: no redirect status, or no Location to go to
  Follow,        // ask `url` with `method`
  Refuse,        // a redirect that must not be followed: the exchange fails
};

struct RedirectStep {
  RedirectVerdict verdict = RedirectVerdict::NotARedirect;
  std::string url;
  std::string method;
  bool keepsBody = false;  // 307 and 308 repeat the request's body; the others ask without one
};

// What a reply with `status` and the Location header `location` ("" when absent) asks of a
// request `method` to `url`.  301 and 302 turn a POST into a GET, 303 turns anything but HEAD
// into one, as browsers do; 307 and 308 keep the method.
RedirectStep redirectStep(std::string_view method, std::string_view url, int status, std::string_view location);

// `reference` (absolute, "//host/...", "/path", "?query" or a relative path) read against the
// http or https address `base`, without fragment; "" when it names no http or https address or
// holds bytes an address cannot.
std::string resolveReference(std::string_view base, std::string_view reference);

}  // namespace k3
