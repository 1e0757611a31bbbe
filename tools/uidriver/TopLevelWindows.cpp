/*
 * Gives the driver its view of the desktop's top-level windows. Enumeration collects every handle,
 * and an optional visibility filter trims the list. Captions are read with time-limited messages,
 * so a hung program yields an empty caption instead of blocking the driver. waitForWindow repeats
 * any finder every 50 ms until the finder succeeds or the deadline passes.
 */
#include "TopLevelWindows.h"

namespace uidriver {
namespace {

constexpr DWORD kPollMs = 50;

// EnumWindows callback: the LPARAM carries the vector to fill, and returning TRUE lets the
// enumeration run to the last window.
BOOL CALLBACK collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

std::wstring windowText(HWND window) {
  // WM_GETTEXT with a time-out: a hung program must not hang the driver.
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  // One extra slot because the size passed to WM_GETTEXT counts the terminating null; the reply's
  // count leaves the null out, so the resize below drops it.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &copied)) {
    return {};
  }
  text.resize(copied);
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[257];
  const int length = ::GetClassNameW(window, name, 257);
  // GetClassNameW gives 0 on failure, which yields an empty name rather than a negative length.
  return std::wstring(name, length > 0 ? length : 0);
}

std::vector<HWND> topLevelWindows(bool includeHidden) {
  std::vector<HWND> all;
  ::EnumWindows(&collect, reinterpret_cast<LPARAM>(&all));
  if (includeHidden) return all;
  std::vector<HWND> visible;
  for (HWND window : all) {
    if (::IsWindowVisible(window)) visible.push_back(window);
  }
  return visible;
}

HWND findTopLevelWindow(const std::wstring& caption, bool includeHidden) {
  for (HWND window : topLevelWindows(includeHidden)) {
    // A window whose text cannot be read in time reads as empty, so it can match only an empty
    // caption.
    if (windowText(window) == caption) return window;
  }
  return nullptr;
}

HWND waitForWindow(const std::function<HWND()>& find, unsigned long timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (HWND window = find()) return window;
    // Tested after the call to find, so even a zero time-out makes one attempt.
    if (::GetTickCount64() >= deadline) return nullptr;
    ::Sleep(kPollMs);
  }
}

}  // namespace uidriver
