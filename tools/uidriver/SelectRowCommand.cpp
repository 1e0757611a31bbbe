// select-row WINDOW NAME ROW
// Selects a list item (and gives it the focus mark), ROW counted from 1.
#include <memory>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "RemoteList.h"
#include "RowIndex.h"

namespace uidriver {

int runSelectRow(const Arguments& arguments) {
  std::unique_ptr<RemoteList> list;
  int row = 0;
  if (const int code = findListRow(arguments, list, row); code != kOk) return code;
  if (!list->select(row)) {
    printError("the list refused the selection");
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
