#pragma once
// An owned WinHTTP handle (a session, a connection or a request), closed when it goes.
// Declared without <winhttp.h>, which clashes with <wininet.h>, so any header can hold one.
#include <memory>

namespace k3 {

struct WinHttpCloser {
  void operator()(void* handle) const;
};
using WinHttpHandle = std::unique_ptr<void, WinHttpCloser>;

}  // namespace k3
