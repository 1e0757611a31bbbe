#include "updater/UpdateFiles.h"

#include <shellapi.h>

#include <cwchar>
#include <iterator>
#include <string_view>

#include "platform/win32/base/WideText.h"
#include "platform/win32/system/Win32FileSystem.h"

namespace k3 {
namespace {

constexpr wchar_t kTemporarySuffix[] = L".download";
constexpr wchar_t kOldProgramSuffix[] = L".old";
constexpr DWORD kReadBytes = 1 << 16;
constexpr DWORD kWatchStepMs = 100;
// A program that has just ended may hold its file a moment longer.
constexpr int kRestoreAttempts = 20;
constexpr DWORD kRestoreRetryMs = 100;

}  // namespace

std::uint16_t runningMachine() {
  const auto* image = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew)->FileHeader.Machine;
}

std::wstring programFolder() {
  const std::wstring path = runningProgramPath();
  return path.substr(0, path.find_last_of(L"\\/"));
}

UpdateFiles::UpdateFiles(const std::wstring& folder, const std::string& executableName)
    : target_(folder + L"\\" + toWide(executableName)),
      temporary_(target_ + kTemporarySuffix),
      old_(target_ + kOldProgramSuffix) {}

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

DownloadVerdict UpdateFiles::verify(std::int64_t announced, const ReleaseSignature& signature,
                                    const std::string& version, const EcP256PublicKey& key) {
  LARGE_INTEGER size{};
  LARGE_INTEGER start{};
  if (!file_.valid() || !::GetFileSizeEx(file_.get(), &size) ||
      !::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) {
    logLastError(L"GetFileSizeEx");
    return DownloadVerdict::Incomplete;
  }
  // The whole file once: its head for the checks of a program, every byte for the digest.
  Sha256 hash;
  std::string head;
  std::string buffer(kReadBytes, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file_.get(), buffer.data(), kReadBytes, &got, nullptr)) {
      logLastError(L"ReadFile");
      return DownloadVerdict::Incomplete;
    }
    if (got == 0) break;
    const std::string_view bytes(buffer.data(), got);
    if (head.size() < kExecutableHeadBytes) head += bytes.substr(0, kExecutableHeadBytes - head.size());
    hash.add(bytes);
  }
  const DownloadVerdict verdict = judgeDownload(announced, size.QuadPart, head, runningMachine());
  if (verdict != DownloadVerdict::Complete) return verdict;
  const std::optional<Sha256Digest> digest = hash.finish();
  if (!digest || !isGenuineRelease(signature, key, version, size.QuadPart, *digest)) {
    return DownloadVerdict::BadSignature;
  }
  return DownloadVerdict::Complete;
}

bool UpdateFiles::replaceTarget() {
  if (file_.valid()) {
    ::FlushFileBuffers(file_.get());
    file_.reset();
  }
  // A copy, not a move: the program's own name never goes missing, and a program that still
  // runs keeps the replacement below from going through.
  if (!::CopyFileW(target_.c_str(), old_.c_str(), FALSE)) {
    logLastError(L"CopyFileW for the old program");
    return false;
  }
  if (::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  logLastError(L"MoveFileExW");
  ::DeleteFileW(old_.c_str());
  return false;
}

bool UpdateFiles::startTarget() {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // No error dialog of the shell's own; the updater reports it.  The process handle to watch.
  execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
  execute.lpVerb = L"open";
  execute.lpFile = target_.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&execute)) {
    logLastError(L"ShellExecuteExW");
    return false;
  }
  const UniqueHandle process(execute.hProcess);
  // Started some other way (the shell handed it on): nothing to watch.
  if (!process.valid()) return true;
  const ULONGLONG deadline = ::GetTickCount64() + kStartWatchMs;
  for (;;) {
    if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(process.get(), &code);
      wchar_t line[96];
      std::swprintf(line, std::size(line), L"k3: the new program ended at its start, exit code %lu\n",
                    static_cast<unsigned long>(code));
      ::OutputDebugStringW(line);
      return false;
    }
    const DWORD idle = ::WaitForInputIdle(process.get(), kWatchStepMs);
    // Waiting for input: its window is up.  One that is slower than the watch still runs,
    // and a running program cannot be replaced anyway.
    if (idle == 0 || ::GetTickCount64() >= deadline) return ::WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0;
    if (idle == WAIT_FAILED) ::Sleep(kWatchStepMs);
  }
}

bool UpdateFiles::restoreOldProgram() {
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    if (::MoveFileExW(old_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    ::Sleep(kRestoreRetryMs);
  }
  logLastError(L"MoveFileExW for the old program");
  return false;
}

void UpdateFiles::discardOldProgram() {
  if (!::DeleteFileW(old_.c_str())) logLastError(L"DeleteFileW for the old program");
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
