#include "platform/posix/PosixHttpClient.h"
#include "tests/platform/MakeHttpClient.h"

namespace k3::test {

std::unique_ptr<HttpClient> makeHttpClient(HttpTimeouts timeouts) {
  return std::make_unique<PosixHttpClient>(timeouts);
}

}  // namespace k3::test
