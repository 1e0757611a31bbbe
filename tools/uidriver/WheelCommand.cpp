// wheel WINDOW NAME STEPS | wheel WINDOW --caption TEXT [--in NAME] STEPS
// Turns the mouse wheel over the middle of the control by STEPS notches, positive away from
// the user ("-2" towards the user).
#include <cwchar>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {

int runWheel(const Arguments& arguments) {
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  const std::wstring word = wordsAfterAddress(arguments).front();
  const std::wstring digits = !word.empty() && word[0] == L'-' ? word.substr(1) : word;
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
    return kUsage;
  }
  const int steps = static_cast<int>(std::wcstol(word.c_str(), nullptr, 10));
  RECT place{};
  ::GetWindowRect(found.control, &place);
  const int x = (place.left + place.right) / 2;
  const int y = (place.top + place.bottom) / 2;
  const auto delta = static_cast<short>(steps * WHEEL_DELTA);
  if (!::PostMessageW(found.control, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(x, y))) {
    printError("PostMessageW failed, error " + std::to_string(::GetLastError()));
    return kNotFound;
  }
  return kOk;
}

}  // namespace uidriver
