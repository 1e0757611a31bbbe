// close <caption> [--timeout-ms N]
// Asks the window to close, as its close box would: posts WM_CLOSE and leaves the rest to
// the program.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runClose(const Arguments& arguments) {
  const auto timeout = arguments.number(L"--timeout-ms", 0);
  if (arguments.positional().size() != 1 || !timeout) return kUsage;
  const std::wstring& caption = arguments.positional()[0];

  const HWND window = waitForWindow([&] { return findTopLevelWindow(caption, true); }, *timeout);
  if (!window) {
    printError("no window \"" + toUtf8(caption) + "\" to close");
    return kNotFound;
  }
  printWindow(window);
  if (!::PostMessageW(window, WM_CLOSE, 0, 0)) {
    printError("PostMessageW failed, error " + std::to_string(::GetLastError()));
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
