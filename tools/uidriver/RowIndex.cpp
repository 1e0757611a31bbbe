#include "RowIndex.h"

#include <cwchar>

#include "Command.h"
#include "Console.h"

namespace uidriver {

int rowIndex(const std::wstring& word, int rows, int& index) {
  if (word.empty() || word.size() > 6 || word.find_first_not_of(L"0123456789") != std::wstring::npos) {
    printError("not a row number: " + toUtf8(word));
    return kUsage;
  }
  const int row = static_cast<int>(std::wcstol(word.c_str(), nullptr, 10));
  if (row < 1 || row > rows) {
    printError("row " + std::to_string(row) + " is not between 1 and " + std::to_string(rows));
    return kNotFound;
  }
  index = row - 1;
  return kOk;
}

}  // namespace uidriver
