// What the HTTP clients take from any server: a Location to follow and a body to decode.  The
// first byte picks the coding and the redirect status; the rest is the header value or body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http/ContentDecoding.h"
#include "platform/http/HttpRedirects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int statuses[] = {301, 302, 303, 307, 308};
  const int status = statuses[data[0] % 5];
  for (const char* base : {"https://draws.example.com:19443/api/v1/init.php?x=1", "http://127.0.0.1/"}) {
    const k3::RedirectStep step = k3::redirectStep("POST", base, status, input);
    // Whatever the Location, https never leads to plain http.
    if (step.verdict == k3::RedirectVerdict::Follow && std::string_view(base).substr(0, 6) == "https:" &&
        step.url.substr(0, 6) != "https:") {
      __builtin_trap();
    }
  }
  k3::contentCodingOf(input);
  const k3::ContentCoding codings[] = {k3::ContentCoding::Gzip, k3::ContentCoding::Deflate};
  std::string body = input;
  if (k3::decodeContent(codings[(data[0] >> 3) & 1], body, 1 << 20) && body.size() > (1u << 20)) __builtin_trap();
  return 0;
}
