#include "platform/win32/desktop/Win32Shell.h"

#include <windows.h>
// The shell's declarations need the Windows types first.
#include <shellapi.h>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/web/Win32WebView.h"

namespace k3 {

bool Win32Shell::openInBrowser(const std::string& url) {
  const std::wstring address = toWide(url);
  if (!isWebAddress(address)) return false;
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // No error dialog of the shell's own: the caller gets false.
  execute.fMask = SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = address.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&execute)) return true;
  logLastError(L"ShellExecuteExW");
  return false;
}

}  // namespace k3
