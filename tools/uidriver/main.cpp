// uidriver <command> [arguments]: reads and operates the windows of other programs for the
// end-to-end tests.  Output is UTF-8; exit code 0 on success, 1 when a window is not found,
// 2 on a usage error.
#include <windows.h>

#include <vector>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"

namespace uidriver {
namespace {

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {L"wait-window",
       "<caption> [--timeout-ms N] [--include-hidden]",
       {L"--timeout-ms"},
       {L"--include-hidden"},
       &runWaitWindow},
      {L"close", "<caption> [--timeout-ms N]", {L"--timeout-ms"}, {}, &runClose},
      {L"list", "[--include-hidden]", {}, {L"--include-hidden"}, &runList},
  };
  return table;
}

void printUsage() {
  printError("usage:");
  for (const Command& command : commands()) printError("  uidriver " + toUtf8(command.name) + ' ' + command.usage);
}

int run(const std::vector<std::wstring>& words) {
  if (words.empty()) {
    printUsage();
    return kUsage;
  }
  for (const Command& command : commands()) {
    if (words[0] != command.name) continue;
    std::string error;
    const auto arguments = Arguments::parse({words.begin() + 1, words.end()}, command.options, command.flags, error);
    const int code = arguments ? command.run(*arguments) : kUsage;
    if (code == kUsage) {
      if (!error.empty()) printError(error);
      printError("usage: uidriver " + toUtf8(command.name) + ' ' + command.usage);
    }
    return code;
  }
  printError("unknown command " + toUtf8(words[0]));
  printUsage();
  return kUsage;
}

}  // namespace
}  // namespace uidriver

int wmain(int argc, wchar_t** argv) {
  uidriver::useBinaryOutput();
  return uidriver::run(std::vector<std::wstring>(argv + 1, argv + argc));
}
