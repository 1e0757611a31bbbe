#include "tools/chatfixture/EventLog.h"

namespace chatfixture {

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int characters = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(characters > 0 ? characters : 0), L'\0');
  if (characters > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), characters);
  return wide;
}

bool EventLog::open(const std::wstring& path, DWORD& error) {
  // Append-only access: every write lands at the end, even when a test truncates the file
  // between runs or several fixtures share it.
  file_ = k3::UniqueHandle(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  error = file_.valid() ? ERROR_SUCCESS : ::GetLastError();
  return file_.valid();
}

void EventLog::write(std::string_view line) {
  if (!file_.valid()) return;
  std::string record(line);
  record += '\n';
  DWORD written = 0;
  // Unbuffered: the line is in the file when WriteFile returns.
  ::WriteFile(file_.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
}

}  // namespace chatfixture
