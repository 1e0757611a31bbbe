#pragma once
// The addresses an update may come from.  The desktop program offers an update only from an
// address the updater can fetch, and the updater takes no other.
#include <string_view>

namespace k3 {

// An http or https address with a host, and nothing that would end the request line early
// (no blanks or control characters).
bool isDownloadAddress(std::string_view url);

}  // namespace k3
