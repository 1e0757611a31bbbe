#include "platform/win32/system/Win32FileSystem.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {
namespace {

// A drive root keeps its separator: "C:" alone would mean the drive's current folder.
std::wstring withoutTrailingSeparator(std::wstring path) {
  const bool driveRoot = path.size() == 3 && path[1] == L':';
  if (!driveRoot && path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

constexpr DWORD kChunk = 1 << 20;

// Writes every byte in chunks WriteFile can take; false (logged) when one does not go in.
bool writeAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data() + done, want, &put, nullptr) || put == 0) {
      logLastError(L"WriteFile");
      return false;
    }
    done += put;
  }
  return true;
}

}  // namespace

std::wstring runningProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      logLastError(L"GetModuleFileNameW");
      return {};
    }
    // A full buffer means the name was cut short (XP does not even report the error).
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string Win32FileSystem::programDirectory() {
  std::wstring path = runningProgramPath();
  const auto separator = path.find_last_of(L"\\/");
  // A program at a drive's root keeps its backslash (C:\ rather than C:).
  if (separator != std::wstring::npos) path.resize(separator == 2 && path[1] == L':' ? 3 : separator);
  return fromWide(path);
}

std::string Win32FileSystem::programFileName() {
  const std::wstring path = runningProgramPath();
  return fromWide(path.substr(path.find_last_of(L"\\/") + 1));
}

std::string Win32FileSystem::currentDirectory() {
  for (;;) {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
      logLastError(L"GetCurrentDirectoryW");
      return {};
    }
    std::wstring path(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, path.data());
    // Another thread may change the folder between the two calls; then ask again.
    if (length != 0 && length < needed) {
      path.resize(length);
      return fromWide(withoutTrailingSeparator(std::move(path)));
    }
  }
}

bool Win32FileSystem::fileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::deleteFile(const std::string& path) {
  if (::DeleteFileW(toWide(path).c_str())) return true;
  logLastError(L"DeleteFileW");
  return false;
}

std::optional<std::string> Win32FileSystem::readFile(const std::string& path) {
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    logLastError(L"CreateFileW for reading");
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) {
    logLastError(L"GetFileSizeEx");
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > std::string().max_size()) return std::nullopt;

  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + done, want, &got, nullptr)) {
      logLastError(L"ReadFile");
      return std::nullopt;
    }
    if (got == 0) break;  // the file shrank while we read it
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

bool Win32FileSystem::writeFile(const std::string& path, const std::string& bytes) {
  // Not CREATE_ALWAYS: it refuses to replace a hidden file (ERROR_ACCESS_DENIED), and the
  // settings file is hidden.  Open or create, write, then cut off what is left of the old one.
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    logLastError(L"CreateFileW for writing");
    return false;
  }
  if (!writeAll(file.get(), bytes)) return false;
  if (!::SetEndOfFile(file.get())) {
    logLastError(L"SetEndOfFile");
    return false;
  }
  return true;
}

bool Win32FileSystem::appendFile(const std::string& path, const std::string& bytes) {
  // Append-only access: every write lands at the end, so a failure never harms what is there.
  UniqueHandle file(::CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    logLastError(L"CreateFileW for appending");
    return false;
  }
  return writeAll(file.get(), bytes);
}

std::optional<std::string> Win32FileSystem::writeFileBeside(const std::string& path, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  // The process and a counter make the name; CREATE_NEW makes sure it is no one else's file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        path + "." + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".tmp";
    const std::wstring wideName = toWide(name);
    UniqueHandle file(
        ::CreateFileW(wideName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      logLastError(L"CreateFileW for a new file");
      return std::nullopt;
    }
    // On the disk before it takes the old file's place: after a power cut the old name must
    // not stand for a file whose bytes never got there.
    bool written = writeAll(file.get(), bytes);
    if (written && !::FlushFileBuffers(file.get())) {
      logLastError(L"FlushFileBuffers");
      written = false;
    }
    file.reset();
    if (written) return name;
    if (!::DeleteFileW(wideName.c_str())) logLastError(L"DeleteFileW of a part written");
    return std::nullopt;
  }
  return std::nullopt;
}

bool Win32FileSystem::replaceFile(const std::string& replacement, const std::string& target) {
  const std::wstring from = toWide(replacement);
  const std::wstring to = toWide(target);
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    logLastError(L"MoveFileExW");
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The new file is hidden before it takes the name, so the settings never show for a moment.
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) && !::SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_HIDDEN)) {
    logLastError(L"SetFileAttributesW of the replacement");
    return false;
  }
  if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  logLastError(L"ReplaceFileW");
  return false;
}

bool Win32FileSystem::setHidden(const std::string& path) {
  const std::wstring widePath = toWide(path);
  const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    logLastError(L"GetFileAttributesW");
    return false;
  }
  // FILE_ATTRIBUTE_NORMAL is only valid alone.
  if (!::SetFileAttributesW(widePath.c_str(), (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN)) {
    logLastError(L"SetFileAttributesW");
    return false;
  }
  return true;
}

}  // namespace k3
