// checked WINDOW NAME | checked WINDOW --caption TEXT [--in NAME]
// Prints 1 when the (toggle) button is checked, otherwise 0.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {

int runChecked(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 0, found); code != kOk) return code;
  DWORD_PTR state = 0;
  ::SendMessageTimeoutW(found.control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  printLine(state == BST_CHECKED ? "1" : "0");
  return kOk;
}

}  // namespace uidriver
