// set-text WINDOW NAME TEXT
// Replaces an edit box's whole text, as an accessibility tool sets a value (no characters
// are typed, so no character filter runs).
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runSetText(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  if (className(found.control) != L"Edit") {
    printError("not an edit box: " + toUtf8(className(found.control)));
    return kNotFound;
  }
  const std::wstring text = wordsAfterAddress(arguments).front();
  DWORD_PTR done = 0;
  if (!::SendMessageTimeoutW(found.control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                             2000, &done) ||
      !done) {
    printError("the edit box refused the text");
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
