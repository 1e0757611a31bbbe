// rect WINDOW | rect WINDOW NAME | rect WINDOW --caption TEXT [--in NAME]
// Prints where a top-level window (any program's, by its caption) or a control of the program's
// window is on the screen: left top right bottom, in screen pixels; so a test can move the
// real mouse onto it.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runRect(const Arguments& arguments) {
  HWND target = nullptr;
  if (arguments.positional().size() == 1 && !arguments.option(L"--caption")) {
    target = waitForWindow([&arguments] { return findTopLevelWindow(arguments.positional()[0], false); },
                           kDefaultFindMs);
    if (!target) {
      printError("no window " + toUtf8(arguments.positional()[0]));
      return kNotFound;
    }
  } else {
    FoundControl found;
    if (const int code = findControl(arguments, 0, found); code != kOk) return code;
    target = found.control;
  }
  RECT place{};
  if (!::GetWindowRect(target, &place)) {
    printError("the window has no place on the screen");
    return kNotFound;
  }
  printLine(std::to_string(place.left) + ' ' + std::to_string(place.top) + ' ' + std::to_string(place.right) + ' ' +
            std::to_string(place.bottom));
  return kOk;
}

}  // namespace uidriver
