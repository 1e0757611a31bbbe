// select-combo WINDOW NAME INDEX
// Selects the combo box's item INDEX (counted from 0) and tells the program, as a choice in
// the drop-down list does.
#include <cwchar>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {

int runSelectCombo(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  const std::wstring word = wordsAfterAddress(arguments).front();
  if (word.empty() || word.size() > 6 || word.find_first_not_of(L"0123456789") != std::wstring::npos) return kUsage;
  const auto index = static_cast<WPARAM>(std::wcstoul(word.c_str(), nullptr, 10));
  DWORD_PTR count = 0;
  ::SendMessageTimeoutW(found.control, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
  if (index >= count) {
    printError("the combo box has " + std::to_string(count) + " items");
    return kNotFound;
  }
  DWORD_PTR selected = 0;
  ::SendMessageTimeoutW(found.control, CB_SETCURSEL, index, 0, SMTO_ABORTIFHUNG, 2000, &selected);
  if (selected != index) {
    printError("the combo box refused the selection");
    return kNotFound;
  }
  ::PostMessageW(::GetParent(found.control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(found.control), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(found.control));
  return kOk;
}

}  // namespace uidriver
