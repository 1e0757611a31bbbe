#include "updater/Win32UpdaterLauncher.h"

#include <windows.h>
// The shell's declarations need the Windows types first.
#include <shellapi.h>

#include "platform/MessageBoxes.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/system/Win32FileSystem.h"
#include "text/GbkLiteral.h"
#include "updater/UpdaterCommandLine.h"

namespace k3 {
namespace {

// The resource's bytes, mapped with the program; empty when the program carries none.
std::string_view updaterResource(int id) {
  const HMODULE program = ::GetModuleHandleW(nullptr);
  const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) {
    logLastError(L"FindResourceW for the updater");
    return {};
  }
  const HGLOBAL loaded = ::LoadResource(program, found);
  const DWORD size = ::SizeofResource(program, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes || size == 0) {
    logLastError(L"LoadResource for the updater");
    return {};
  }
  return {static_cast<const char*>(bytes), size};
}

}  // namespace

std::wstring Win32UpdaterLauncher::updaterBesideProgram() {
  const std::wstring program = runningProgramPath();
  return program.substr(0, program.find_last_of(L"\\/")) + L"\\更新器.exe";
}

bool Win32UpdaterLauncher::writeUpdater() const {
  const std::string_view bytes = updaterResource(resourceId_);
  if (bytes.empty()) return false;
  // CREATE_NEW: a file already there is started as it is.
  UniqueHandle file(
      ::CreateFileW(updaterPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    if (::GetLastError() == ERROR_FILE_EXISTS) return true;
    logLastError(L"CreateFileW for the updater");
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0) {
      logLastError(L"WriteFile for the updater");
      // A part of the updater must not be started, now or at the next offer.
      file.reset();
      ::DeleteFileW(updaterPath_.c_str());
      return false;
    }
    done += written;
  }
  return true;
}

void Win32UpdaterLauncher::launchUpdater(const std::string& shortName, const std::string& currentVersion,
                                         const std::string& newestVersion, const std::string& updateUrl,
                                         const std::string& executableName) {
  const std::u16string line =
      updaterCommandLine(UpdaterArguments{shortName, currentVersion, newestVersion, updateUrl, executableName});
  const std::wstring parameters(line.begin(), line.end());
  bool started = false;
  if (writeUpdater()) {
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // No error dialog of the shell's own; and the program ends right after this, so the
    // shell must have started the updater before it returns.
    execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    execute.lpVerb = L"open";
    execute.lpFile = updaterPath_.c_str();
    execute.lpParameters = parameters.c_str();
    execute.nShow = SW_SHOWNORMAL;
    started = ::ShellExecuteExW(&execute) != FALSE;
    if (!started) logLastError(L"ShellExecuteExW for the updater");
  }
  if (!started) {
    messages_->show("无法启动更新程序！请稍后重试，或手动下载新版本："_gbk + updateUrl, MessageButtons::Ok,
                    MessageIcon::None);
  }
}

}  // namespace k3
