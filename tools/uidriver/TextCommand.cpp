// text WINDOW NAME | text WINDOW --caption TEXT [--in NAME]
// Prints the control's text (its caption, an edit box's content, a combo box's selected
// item) as UTF-8, line ends as the control holds them.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runText(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 0, found); code != kOk) return code;
  printLine(toUtf8(windowText(found.control)));
  return kOk;
}

}  // namespace uidriver
