// message-box [--caption TEXT] [--of WINDOW] [--press ok|cancel|yes|no|retry] [--timeout S]
// Waits for a message box (a dialog of class #32770) with that caption, or of the process
// that shows the program window WINDOW; prints its message and presses the named button.
// Buttons are pressed by their ids: their captions follow the system's language.
#include <map>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {
namespace {

constexpr DWORD kPollMs = 50;

const std::map<std::wstring, int>& buttonIds() {
  static const std::map<std::wstring, int> ids = {
      {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"yes", IDYES}, {L"no", IDNO}, {L"retry", IDRETRY},
  };
  return ids;
}

DWORD processOf(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process;
}

// The message: the box's static text that is not its icon.
std::wstring messageOf(HWND box) {
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (className(child) != L"Static") continue;
    std::wstring text = windowText(child);
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace

int runMessageBox(const Arguments& arguments) {
  if (!arguments.positional().empty()) return kUsage;
  const auto timeout = arguments.seconds(L"--timeout", kDefaultFindMs);
  if (!timeout) return kUsage;
  const std::wstring* caption = arguments.option(L"--caption");
  const std::wstring* owner = arguments.option(L"--of");
  const std::wstring* press = arguments.option(L"--press");
  int buttonId = 0;
  if (press) {
    const auto found = buttonIds().find(*press);
    if (found == buttonIds().end()) {
      printError("unknown button " + toUtf8(*press) + " (ok, cancel, yes, no, retry)");
      return kUsage;
    }
    buttonId = found->second;
  }

  const ULONGLONG deadline = ::GetTickCount64() + *timeout;
  for (;;) {
    DWORD process = 0;
    if (owner) {
      const ProgramWindow program = findProgramWindow(*owner, L"");
      process = program.hwnd ? processOf(program.hwnd) : 0;
    }
    for (HWND box : topLevelWindows(false)) {
      if (className(box) != L"#32770") continue;
      if (caption && windowText(box) != *caption) continue;
      if (owner && (process == 0 || processOf(box) != process)) continue;
      printLine(toUtf8(messageOf(box)));
      if (!press) return kOk;
      const HWND button = ::GetDlgItem(box, buttonId);
      if (!button) {
        printError("the message box has no " + toUtf8(*press) + " button");
        return kNotFound;
      }
      // As the button's own click reports it to the box.
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      return kOk;
    }
    if (::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  printError("no message box within " + std::to_string(*timeout) + " ms");
  return kNotFound;
}

}  // namespace uidriver
