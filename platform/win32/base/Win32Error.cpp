/*
 * Writes one line naming the failed call and its error code to the debugger, then restores the
 * last error the output calls may change.
 */
#include "platform/win32/base/Win32Error.h"

#include <cwchar>

namespace k3 {

void logLastError(const wchar_t* what) {
  const DWORD error = ::GetLastError();
  wchar_t line[256];
  std::swprintf(line, sizeof line / sizeof line[0], L"k3: %ls failed, error %lu\n", what,
                static_cast<unsigned long>(error));
  ::OutputDebugStringW(line);
  ::SetLastError(error);
}

}  // namespace k3
