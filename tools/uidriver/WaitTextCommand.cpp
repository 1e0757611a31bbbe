// wait-text WINDOW NAME TEXT [--timeout S] [--contains]
// Waits until the control's text is TEXT (or contains it); prints the text it had last.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"
#include "TopLevelWindows.h"

namespace uidriver {

int runWaitText(const Arguments& arguments) {
  constexpr DWORD kPollMs = 50;
  FoundControl found;
  if (const int code = findControl(arguments, 1, found); code != kOk) return code;
  const std::wstring wanted = wordsAfterAddress(arguments).front();
  const bool contains = arguments.hasFlag(L"--contains");
  const ULONGLONG deadline = ::GetTickCount64() + *arguments.seconds(L"--timeout", kDefaultFindMs);
  std::wstring text;
  for (;;) {
    text = windowText(found.control);
    if (contains ? text.find(wanted) != std::wstring::npos : text == wanted) {
      printLine(toUtf8(text));
      return kOk;
    }
    if (!::IsWindow(found.control) || ::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  printLine(toUtf8(text));
  printError("the text did not become \"" + toUtf8(wanted) + "\"");
  return kNotFound;
}

}  // namespace uidriver
