// balloon WINDOW [--timeout S]
// Waits for a balloon tip of the program window to show and prints its text.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runBalloon(const Arguments& arguments) {
  constexpr DWORD kPollMs = 50;
  if (arguments.positional().size() != 1) return kUsage;
  ProgramWindow window;
  if (const int code = findWindow(arguments, window); code != kOk) return code;
  const ULONGLONG deadline = ::GetTickCount64() + *arguments.seconds(L"--timeout", kDefaultFindMs);
  for (;;) {
    for (HWND tip : topLevelWindows(false)) {
      if (className(tip) == L"tooltips_class32" && ::GetWindow(tip, GW_OWNER) == window.hwnd) {
        printLine(toUtf8(windowText(tip)));
        return kOk;
      }
    }
    if (::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  printError("no balloon tip shows");
  return kNotFound;
}

}  // namespace uidriver
