// tick WINDOW NAME ROW [--off]
// Ticks (or with --off clears) the tick box of a check-list item, ROW counted from 1.
#include <memory>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "RemoteList.h"
#include "RowIndex.h"

namespace uidriver {

int runTick(const Arguments& arguments) {
  std::unique_ptr<RemoteList> list;
  int row = 0;
  if (const int code = findListRow(arguments, list, row); code != kOk) return code;
  if (!list->setTicked(row, !arguments.hasFlag(L"--off"))) {
    printError("the list refused the tick");
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
