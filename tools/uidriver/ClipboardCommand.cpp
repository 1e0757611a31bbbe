// clipboard [--set TEXT]
// Prints the clipboard's text as UTF-8 (exit 1 when it holds none), or replaces it.
#include <cstring>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"

namespace uidriver {
namespace {

// Another program may hold the clipboard open for a moment.
bool openClipboard() {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (::OpenClipboard(nullptr)) return true;
    ::Sleep(25);
  }
  printError("the clipboard stays busy");
  return false;
}

int setClipboard(const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return kNotFound;
  std::memcpy(::GlobalLock(block), text.c_str(), bytes);
  ::GlobalUnlock(block);
  if (!openClipboard()) {
    ::GlobalFree(block);
    return kNotFound;
  }
  ::EmptyClipboard();
  const bool set = ::SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  ::CloseClipboard();
  if (set) return kOk;
  ::GlobalFree(block);
  printError("SetClipboardData failed, error " + std::to_string(::GetLastError()));
  return kNotFound;
}

}  // namespace

int runClipboard(const Arguments& arguments) {
  if (!arguments.positional().empty()) return kUsage;
  if (const std::wstring* text = arguments.option(L"--set")) return setClipboard(*text);
  if (!openClipboard()) return kNotFound;
  std::wstring text;
  bool found = false;
  if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(::GlobalLock(data))) {
      const std::size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < capacity && characters[length] != L'\0') ++length;
      text.assign(characters, length);
      found = true;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  if (!found) {
    printError("the clipboard holds no text");
    return kNotFound;
  }
  printLine(toUtf8(text));
  return kOk;
}

}  // namespace uidriver
