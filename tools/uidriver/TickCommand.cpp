// tick WINDOW NAME ROW [--off]
// Ticks (or with --off clears) the tick box of a check-list item, ROW counted from 1.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "RemoteList.h"
#include "RowIndex.h"

namespace uidriver {

int runTick(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  std::string error;
  const auto list = RemoteList::open(found.control, error);
  if (!list) {
    printError(error);
    return kNotFound;
  }
  int row = 0;
  if (const int code = rowIndex(wordsAfterAddress(arguments).front(), list->rowCount(), row); code != kOk) {
    return code;
  }
  if (!list->setTicked(row, !arguments.hasFlag(L"--off"))) {
    printError("the list refused the tick");
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
