// places WINDOW [--design D] [--timeout S]
// Prints where the program window and its controls lie on the screen, in pixels: first
//   window TAB client-width TAB client-height
// then one line a control:
//   id TAB design-name TAB visible TAB left TAB top TAB right TAB bottom TAB parent-width TAB parent-height
// each place relative to the client area of the control's parent (the window or a canvas).
#include <windows.h>

#include <string>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runPlaces(const Arguments& arguments) {
  if (arguments.positional().size() != 1) return kUsage;
  ProgramWindow window;
  if (const int code = findWindow(arguments, window); code != kOk) return code;
  const auto tabbed = [](std::initializer_list<long> values) {
    std::string line;
    for (const long value : values) line += '\t' + std::to_string(value);
    return line;
  };
  RECT client{};
  ::GetClientRect(window.hwnd, &client);
  printLine("window" + tabbed({client.right, client.bottom}));
  for (HWND control : programControls(window.hwnd)) {
    const HWND parent = ::GetParent(control);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    RECT area{};
    ::GetClientRect(parent, &area);
    printLine(std::to_string(::GetDlgCtrlID(control)) + '\t' + designName(window, control) + '\t' +
              (::IsWindowVisible(control) ? '1' : '0') +
              tabbed({place.left, place.top, place.right, place.bottom, area.right, area.bottom}));
  }
  return kOk;
}

}  // namespace uidriver
