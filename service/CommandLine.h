#pragma once
// The k3drawd commands: serve, import, add, remove, export.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "service/CommandOptions.h"

namespace k3::drawd {

// Every command with its options, in the order the usage lists them.
const std::vector<CommandDefinition>& drawdCommands();

// `waitForShutdown` blocks while the server runs (until a signal, in the program).
// Returns the process exit code: 0 done, 1 failure, 2 bad usage.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void()>& waitForShutdown);

}  // namespace k3::drawd
