#include "platform/win32/clipboard/Win32Clipboard.h"

#include <cstring>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {
namespace {

constexpr int kOpenAttempts = 20;
constexpr DWORD kRetryMs = 25;

}  // namespace

Win32Clipboard::Win32Clipboard()
    : owner_(::CreateWindowExW(0, L"STATIC", L"k3 clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr)) {
  if (!owner_) logLastError(L"CreateWindowExW(clipboard owner)");
}

Win32Clipboard::~Win32Clipboard() {
  if (owner_) ::DestroyWindow(owner_);
}

bool Win32Clipboard::open() {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (::OpenClipboard(owner_)) return true;
    ::Sleep(kRetryMs);
  }
  logLastError(L"OpenClipboard");
  return false;
}

bool Win32Clipboard::setText(const std::string& text) {
  const std::wstring wide = toWide(text);
  GlobalMemory block((wide.size() + 1) * sizeof(wchar_t));
  if (!block) {
    logLastError(L"GlobalAlloc");
    return false;
  }
  {
    const GlobalLockScope locked(block.get());
    if (!locked.data()) return false;
    std::memcpy(locked.data(), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  }

  if (!open()) return false;
  const OpenClipboardScope close;
  if (!::EmptyClipboard()) {
    logLastError(L"EmptyClipboard");
    return false;
  }
  if (!::SetClipboardData(CF_UNICODETEXT, block.get())) {
    logLastError(L"SetClipboardData");
    return false;
  }
  block.release();  // the clipboard owns it now
  return true;
}

std::optional<std::string> Win32Clipboard::text() {
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  if (!open()) return std::nullopt;
  const OpenClipboardScope close;
  const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  if (!data) return std::nullopt;
  const GlobalLockScope locked(data);
  const auto* characters = static_cast<const wchar_t*>(locked.data());
  if (!characters) return std::nullopt;
  // Another program's data need not end in a null within its block.
  const std::size_t capacity = ::GlobalSize(data) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < capacity && characters[length] != L'\0') ++length;
  return fromWide(std::wstring_view(characters, length));
}

}  // namespace k3
