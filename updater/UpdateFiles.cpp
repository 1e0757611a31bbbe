#include "updater/UpdateFiles.h"

#include <shellapi.h>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32FileSystem.h"

namespace k3 {
namespace {

constexpr wchar_t kTemporarySuffix[] = L".download";

}  // namespace

std::wstring programFolder() {
  const std::wstring path = runningProgramPath();
  return path.substr(0, path.find_last_of(L"\\/"));
}

UpdateFiles::UpdateFiles(const std::wstring& folder, const std::string& executableName)
    : target_(folder + L"\\" + toWide(executableName)), temporary_(target_ + kTemporarySuffix) {}

UpdateFiles::~UpdateFiles() = default;

bool UpdateFiles::createTemporary() {
  // DELETE: an abandoned download is deleted through its handle.
  file_ = UniqueHandle(::CreateFileW(temporary_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file_.valid()) {
    created_ = true;
    return true;
  }
  logLastError(L"CreateFileW for the temporary file");
  return false;
}

DownloadVerdict UpdateFiles::verify(std::int64_t announced) {
  LARGE_INTEGER size{};
  LARGE_INTEGER start{};
  if (!file_.valid() || !::GetFileSizeEx(file_.get(), &size) ||
      !::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) {
    logLastError(L"GetFileSizeEx");
    return DownloadVerdict::Incomplete;
  }
  std::string head(kExecutableHeadBytes, '\0');
  DWORD got = 0;
  if (!::ReadFile(file_.get(), head.data(), static_cast<DWORD>(head.size()), &got, nullptr)) {
    logLastError(L"ReadFile");
    return DownloadVerdict::Incomplete;
  }
  head.resize(got);
  return judgeDownload(announced, size.QuadPart, head);
}

bool UpdateFiles::replaceTarget() {
  if (file_.valid()) {
    ::FlushFileBuffers(file_.get());
    file_.reset();
  }
  if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  logLastError(L"MoveFileExW");
  return false;
}

bool UpdateFiles::startTarget() {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // No error dialog of the shell's own; the updater reports it.  The shell finishes starting
  // the program before this returns: the updater ends right after.
  execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  execute.lpVerb = L"open";
  execute.lpFile = target_.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&execute)) return true;
  logLastError(L"ShellExecuteExW");
  return false;
}

void UpdateFiles::abandonTemporary() {
  if (!file_.valid()) return discardTemporary();
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    logLastError(L"SetFileInformationByHandle for the temporary file");
  }
}

void UpdateFiles::discardTemporary() {
  file_.reset();
  // A file we could not create is someone else's.
  if (!created_) return;
  if (::GetFileAttributesW(temporary_.c_str()) != INVALID_FILE_ATTRIBUTES && !::DeleteFileW(temporary_.c_str())) {
    logLastError(L"DeleteFileW");
  }
}

}  // namespace k3
