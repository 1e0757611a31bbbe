#pragma once
// The fixture's log: one UTF-8 line per event, appended and written through at once, so a test
// reading the file sees every event that has happened.  Also the UTF-8 conversions at the
// Windows edge.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/base/Win32Owners.h"

namespace chatfixture {

std::string toUtf8(std::wstring_view text);
std::wstring toWide(std::string_view utf8);

class EventLog {
 public:
  EventLog() = default;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Creates the file when missing; false, with the system's error code, when it cannot be
  // opened.  Without a file the log writes nothing.
  bool open(const std::wstring& path, DWORD& error);
  // `line` must hold no line break (escape texts with escapeLogText).
  void write(std::string_view line);

 private:
  k3::UniqueHandle file_;
};

}  // namespace chatfixture
