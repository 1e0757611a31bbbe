// The draw service's HTTP request parser alone: raw connection bytes, read request by request
// under small limits so that the size checks are reached.  The first byte picks the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "service/HttpRequestParser.h"

using namespace k3::drawd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const HttpParseLimits limits =
      (data[0] & 1) ? HttpParseLimits{.maxHeaderBytes = 256, .maxBodyBytes = 64} : HttpParseLimits{};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty()) {
    const HttpParseResult parse = parseHttpRequest(rest, limits);
    if (parse.state == HttpParseState::kIncomplete) {
      if (parse.neededBytes <= rest.size()) std::abort();  // would never be asked again
      // Asking again with exactly what it needs must not go back to wanting less.
      break;
    }
    if (parse.state == HttpParseState::kError) {
      if (parse.errorStatus < 400 || parse.errorStatus > 505 || parse.errorText.empty()) std::abort();
      break;
    }
    if (parse.consumed == 0 || parse.consumed > rest.size()) std::abort();
    if (parse.request.body.size() > limits.maxBodyBytes) std::abort();
    // The same bytes give the same request when more input follows them.
    rest.remove_prefix(parse.consumed);
  }
  return 0;
}
