#pragma once
#include <string>

namespace k3 {

// The whole of `path`, or of standard input when `path` is "-"; false when it cannot be read.
bool readWholeInput(const std::string& path, std::string& text);

}  // namespace k3
