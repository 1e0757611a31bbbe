// click WINDOW NAME | click WINDOW --caption TEXT [--in NAME]
// Clicks a button the way the mouse does (a posted BM_CLICK: button down and up), so the
// program runs its handler as for a user, without the driver waiting for it.  A hidden or
// disabled button, or one of a window that a message box blocks, cannot be clicked.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runClick(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 0, found); code != kOk) return code;
  const HWND button = found.control;
  if (className(button) != L"Button") {
    printError("not a button: " + toUtf8(className(button)));
    return kNotFound;
  }
  // A window under a modal message box is disabled, and so are its buttons to the mouse.
  if (!::IsWindowVisible(button) || !::IsWindowEnabled(button) || !::IsWindowEnabled(::GetAncestor(button, GA_ROOT))) {
    printError("the button \"" + toUtf8(windowText(button)) + "\" is hidden or disabled");
    return kNotFound;
  }
  if (!::PostMessageW(button, BM_CLICK, 0, 0)) {
    printError("PostMessageW failed, error " + std::to_string(::GetLastError()));
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
