/*
 * Turns the ROW word of a list command into a zero-based index into the list that the preceding
 * words address, opening that list in its process first.
 */
#include "RowIndex.h"

#include <cwchar>

#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {
namespace {

int rowIndex(const std::wstring& word, int rows, int& index) {
  // Allowing at most six digits keeps wcstol's result within int, so the cast cannot overflow.
  if (word.empty() || word.size() > 6 || word.find_first_not_of(L"0123456789") != std::wstring::npos) {
    printError("not a row number: " + toUtf8(word));
    return kUsage;
  }
  const int row = static_cast<int>(std::wcstol(word.c_str(), nullptr, 10));
  // Example: "3" in a five-row list gives index 2; "0" fails here.
  if (row < 1 || row > rows) {
    printError("row " + std::to_string(row) + " is not between 1 and " + std::to_string(rows));
    return kNotFound;
  }
  index = row - 1;
  return kOk;
}

}  // namespace

int findListRow(const Arguments& arguments, std::unique_ptr<RemoteList>& list, int& index) {
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  std::string error;
  list = RemoteList::open(found.control, error);
  if (!list) {
    printError(error);
    return kNotFound;
  }
  return rowIndex(wordsAfterAddress(arguments).front(), list->rowCount(), index);
}

}  // namespace uidriver
