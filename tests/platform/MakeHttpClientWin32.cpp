#include "platform/win32/net/Win32HttpClient.h"
#include "tests/platform/MakeHttpClient.h"

namespace k3::test {

std::unique_ptr<HttpClient> makeHttpClient(HttpTimeouts timeouts) {
  return std::make_unique<Win32HttpClient>(timeouts);
}

}  // namespace k3::test
