#pragma once
// A row number typed by the user (from 1) as a list index (from 0).
#include <string>

namespace uidriver {

// Sets `index` to the index of ROW in a list of `rows` rows.  kOk; kUsage when the word is
// not a number; kNotFound when the list has no such row (reason printed).
int rowIndex(const std::wstring& word, int rows, int& index);

}  // namespace uidriver
