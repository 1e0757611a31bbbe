// list [--include-hidden]
// Prints the top-level windows, topmost first.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runList(const Arguments& arguments) {
  if (!arguments.positional().empty()) return kUsage;
  for (HWND window : topLevelWindows(arguments.hasFlag(L"--include-hidden"))) printWindow(window);
  return kOk;
}

}  // namespace uidriver
