// controls WINDOW [--design D] [--timeout S]
// Prints the program window's controls, one a line:
//   id TAB class TAB visible TAB checked TAB design-name TAB text
// visible and checked are 1 or 0; the design name is empty for copies of templates; in the
// text a backslash, tab, CR and LF are written \\, \t, \r and \n.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

}  // namespace

int runControls(const Arguments& arguments) {
  if (arguments.positional().size() != 1) return kUsage;
  ProgramWindow window;
  if (const int code = findWindow(arguments, window); code != kOk) return code;
  for (HWND control : programControls(window.hwnd)) {
    const bool checked = ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    printLine(std::to_string(::GetDlgCtrlID(control)) + '\t' + toUtf8(className(control)) + '\t' +
              (::IsWindowVisible(control) ? '1' : '0') + '\t' + (checked ? '1' : '0') + '\t' +
              designName(window, control) + '\t' + escaped(toUtf8(windowText(control))));
  }
  return kOk;
}

}  // namespace uidriver
