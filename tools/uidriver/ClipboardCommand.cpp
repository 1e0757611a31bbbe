// clipboard [--set TEXT]
// Prints the clipboard's text as UTF-8 (exit 1 when it holds none), or replaces it.
#include <cstring>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "platform/win32/base/Win32Owners.h"

namespace uidriver {
namespace {

// Another program may hold the clipboard open for a moment.
bool openClipboard() {
  // Tries up to 40 times, 25 ms apart, so about one second in all.
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (::OpenClipboard(nullptr)) return true;
    ::Sleep(25);
  }
  printError("the clipboard stays busy");
  return false;
}

int setClipboard(const std::wstring& text) {
  // The size counts the terminating null, which `memcpy` copies from `c_str()`.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  k3::GlobalMemory block(bytes);
  if (!block) return kNotFound;
  {
    // The lock scope closes before the clipboard opens, so the block is unlocked when it is handed
    // over.
    const k3::GlobalLockScope locked(block.get());
    if (!locked.data()) return kNotFound;
    std::memcpy(locked.data(), text.c_str(), bytes);
  }
  if (!openClipboard()) return kNotFound;
  // Closes the clipboard on every return after this point.
  const k3::OpenClipboardScope close;
  ::EmptyClipboard();
  if (!::SetClipboardData(CF_UNICODETEXT, block.get())) {
    printError("SetClipboardData failed, error " + std::to_string(::GetLastError()));
    return kNotFound;
  }
  // Once `SetClipboardData` succeeds the clipboard owns the block, so `GlobalMemory` must not free
  // it. On the failure path above, it does free it.
  block.release();  // the clipboard's now
  return kOk;
}

}  // namespace

int runClipboard(const Arguments& arguments) {
  if (!arguments.positional().empty()) return kUsage;
  if (const std::wstring* text = arguments.option(L"--set")) return setClipboard(*text);
  if (!openClipboard()) return kNotFound;
  std::wstring text;
  bool found = false;
  {
    const k3::OpenClipboardScope close;
    const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    // When there is no text, `data` is null, `locked.data()` is null, and `found` stays false.
    const k3::GlobalLockScope locked(data);
    if (const auto* characters = static_cast<const wchar_t*>(locked.data())) {
      // The scan stops at the block's size, so text without a terminator is not read past its end.
      const std::size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < capacity && characters[length] != L'\0') ++length;
      text.assign(characters, length);
      found = true;
    }
  }
  if (!found) {
    printError("the clipboard holds no text");
    return kNotFound;
  }
  printLine(toUtf8(text));
  return kOk;
}

}  // namespace uidriver
