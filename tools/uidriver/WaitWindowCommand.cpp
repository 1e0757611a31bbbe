// wait-window <caption> [--timeout-ms N] [--include-hidden]
// Waits until a top-level window with exactly this caption exists (and is visible, unless
// hidden ones are asked for); prints it.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runWaitWindow(const Arguments& arguments) {
  constexpr unsigned long kDefaultTimeoutMs = 10000;
  const auto timeout = arguments.number(L"--timeout-ms", kDefaultTimeoutMs);
  if (arguments.positional().size() != 1 || !timeout) return kUsage;
  const std::wstring& caption = arguments.positional()[0];
  const bool includeHidden = arguments.hasFlag(L"--include-hidden");

  const HWND window = waitForWindow([&] { return findTopLevelWindow(caption, includeHidden); }, *timeout);
  if (!window) {
    printError("no window \"" + toUtf8(caption) + "\" within " + std::to_string(*timeout) + " ms");
    return kNotFound;
  }
  printWindow(window);
  return kOk;
}

}  // namespace uidriver
