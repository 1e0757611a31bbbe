#pragma once
// The real HTTP client of the build under test.
#include <memory>

#include "platform/HttpClient.h"

namespace k3::test {

std::unique_ptr<HttpClient> makeHttpClient(HttpTimeouts timeouts);

}  // namespace k3::test
