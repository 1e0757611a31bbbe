#pragma once
// The k3drawd commands: serve, import, add, export.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace k3::drawd {

// `waitForShutdown` blocks while the server runs (until a signal, in the program).
// Returns the process exit code: 0 done, 1 failure, 2 bad usage.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void()>& waitForShutdown);

}  // namespace k3::drawd
