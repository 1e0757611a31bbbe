// Stands in for a newly installed program in the update tests: records how it was started
// in "started.txt" beside itself (the current folder, then one argument a line, UTF-8),
// waits for input a moment as a program whose window is up does, and ends.  With a file
// "probe-fails.txt" beside it, it ends at once with exit code 3 instead, as a program that
// cannot start does.
#include <windows.h>
// The shell's declarations need the Windows types first.
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t module[MAX_PATH * 4]{};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
  std::wstring folder(module);
  folder.resize(folder.find_last_of(L"\\/"));
  if (::GetFileAttributesW((folder + L"\\probe-fails.txt").c_str()) != INVALID_FILE_ATTRIBUTES) return 3;
  wchar_t current[MAX_PATH * 4]{};
  ::GetCurrentDirectoryW(MAX_PATH * 4, current);

  std::wstring record = L"cwd: " + std::wstring(current) + L"\n";
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; words && i < count; ++i) record += L"arg: " + std::wstring(words[i]) + L"\n";
  if (words) ::LocalFree(words);
  const std::string bytes = utf8(record);

  // Written aside and then renamed, so a test never reads half a record.
  const std::wstring part = folder + L"\\started.txt.part";
  const HANDLE file = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  ::CloseHandle(file);
  if (!ok) return 1;
  if (!::MoveFileExW(part.c_str(), (folder + L"\\started.txt").c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  // Waiting for input with an empty queue is what tells the updater the program is up.
  constexpr DWORD kUpMs = 500;
  const ULONGLONG end = ::GetTickCount64() + kUpMs;
  MSG message;
  while (::GetTickCount64() < end) {
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kUpMs / 10, QS_ALLINPUT);
  }
  return 0;
}
