// rows WINDOW NAME [--states]
// Prints the rows of a list view, one a line, cells separated by TAB.  With --states each
// line starts with two more cells: 1 or 0 for ticked, 1 or 0 for selected.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "RemoteList.h"

namespace uidriver {

int runRows(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 0, found); code != kOk) return code;
  std::string error;
  const auto list = RemoteList::open(found.control, error);
  if (!list) {
    printError(error);
    return kNotFound;
  }
  const bool states = arguments.hasFlag(L"--states");
  const int columns = list->columnCount();
  const int rows = list->rowCount();
  for (int row = 0; row < rows; ++row) {
    std::string line;
    if (states) line = std::string(list->ticked(row) ? "1" : "0") + '\t' + (list->selected(row) ? "1" : "0") + '\t';
    for (int column = 0; column < columns; ++column) {
      if (column > 0) line += '\t';
      line += toUtf8(list->cell(row, column));
    }
    printLine(line);
  }
  return kOk;
}

}  // namespace uidriver
