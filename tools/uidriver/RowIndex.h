#pragma once
// A row number typed by the user (from 1) as a list index (from 0), and the list it names.
#include <memory>

#include "Arguments.h"
#include "RemoteList.h"

namespace uidriver {

// For the commands WINDOW NAME ROW: opens the addressed list and sets `index` to its row.
// kOk; kUsage when ROW is not a number; kNotFound when the list cannot be opened or has no
// such row; the reason is printed.
int findListRow(const Arguments& arguments, std::unique_ptr<RemoteList>& list, int& index);

}  // namespace uidriver
