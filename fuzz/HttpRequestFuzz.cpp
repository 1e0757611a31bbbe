// The draw service's HTTP request parser alone: raw connection bytes, read request by request
// under small limits so that the size checks are reached.  The first byte picks the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/http/HttpRequestParser.h"

using namespace k3::drawd;

namespace {

bool sameRequest(const HttpRequest& a, const HttpRequest& b) {
  return a.method == b.method && a.target == b.target && a.path == b.path && a.minorVersion == b.minorVersion &&
         a.host == b.host && a.keepAlive == b.keepAlive && a.body == b.body;
}

// A request does not depend on the bytes after it: alone they give the same request, and a
// part of them asks for more, but never for more than the whole.  (A server that waited for
// more would hold a client that has sent its request and waits for the answer.)
void checkAlone(std::string_view whole, const HttpParseResult& parse, const HttpParseLimits& limits) {
  const HttpParseResult alone = parseHttpRequest(whole, limits);
  if (alone.state != HttpParseState::kComplete || alone.consumed != whole.size() ||
      !sameRequest(alone.request, parse.request)) {
    std::abort();
  }
  const std::size_t bodyStart = whole.size() - parse.request.body.size();
  for (const std::size_t cut : {whole.size() - 1, whole.size() / 2, bodyStart, bodyStart - 1}) {
    if (cut >= whole.size()) continue;
    const HttpParseResult part = parseHttpRequest(whole.substr(0, cut), limits);
    if (part.state != HttpParseState::kIncomplete || part.neededBytes <= cut || part.neededBytes > whole.size()) {
      std::abort();
    }
  }
}

// Asked again with as many bytes as it needs, the parser wants more still or answers; when
// it waited for a body, it has the whole request exactly then.
void checkAskingAgain(std::string_view rest, const HttpParseResult& parse, const HttpParseLimits& limits) {
  std::string more(rest);
  more.resize(parse.neededBytes, 'x');
  const HttpParseResult again = parseHttpRequest(more, limits);
  if (again.state == HttpParseState::kIncomplete && again.neededBytes <= more.size()) std::abort();
  if (parse.headersComplete && (again.state != HttpParseState::kComplete || again.consumed != more.size())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const HttpParseLimits limits =
      (data[0] & 1) ? HttpParseLimits{.maxHeaderBytes = 256, .maxBodyBytes = 64} : HttpParseLimits{};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!rest.empty()) {
    const HttpParseResult parse = parseHttpRequest(rest, limits);
    if (parse.state == HttpParseState::kIncomplete) {
      if (parse.neededBytes <= rest.size()) std::abort();  // would never be asked again
      checkAskingAgain(rest, parse, limits);
      break;
    }
    if (parse.state == HttpParseState::kError) {
      if (parse.errorStatus < 400 || parse.errorStatus > 505 || parse.errorText.empty()) std::abort();
      break;
    }
    if (parse.consumed == 0 || parse.consumed > rest.size()) std::abort();
    if (parse.request.body.size() > limits.maxBodyBytes) std::abort();
    checkAlone(rest.substr(0, parse.consumed), parse, limits);
    rest.remove_prefix(parse.consumed);
  }
  return 0;
}
