// type WINDOW NAME TEXT [--select-all] | type WINDOW NAME --codes N,N,... [--select-all]
// Types TEXT (or the character codes, such as 3 for Ctrl+C and 22 for Ctrl+V) into an edit
// box as keyboard characters, after selecting its whole text when asked.
#include <cwchar>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {
namespace {

bool parseCodes(const std::wstring& list, std::wstring& characters) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(L',', start);
    if (end == std::wstring::npos) end = list.size();
    const std::wstring code = list.substr(start, end - start);
    if (code.empty() || code.size() > 5 || code.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    const unsigned long value = std::wcstoul(code.c_str(), nullptr, 10);
    if (value == 0 || value > 0xFFFF) return false;
    characters += static_cast<wchar_t>(value);
    start = end + 1;
  }
  return true;
}

}  // namespace

int runType(const Arguments& arguments) {
  const std::wstring* codes = arguments.option(L"--codes");
  FoundControl found;
  if (const int code = findControl(arguments, codes ? 0 : 1, found); code != kOk) return code;
  std::wstring characters;
  if (codes) {
    if (!parseCodes(*codes, characters)) return kUsage;
  } else {
    characters = wordsAfterAddress(arguments).front();
  }
  if (arguments.hasFlag(L"--select-all")) ::PostMessageW(found.control, EM_SETSEL, 0, -1);
  for (wchar_t character : characters) {
    if (!::PostMessageW(found.control, WM_CHAR, character, 1)) {
      printError("PostMessageW failed, error " + std::to_string(::GetLastError()));
      return kNotFound;
    }
  }
  return kOk;
}

}  // namespace uidriver
