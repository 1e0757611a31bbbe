#pragma once
// What the program's and the updater's WinHTTP code share: the owner of its handles, a session
// that speaks today's TLS, the parts of an http or https address, and header values of any
// length.
#include <windows.h>
#include <winhttp.h>

#include <optional>
#include <string>

#include "platform/win32/base/Win32Owners.h"

namespace k3 {

// A session of `userAgent` (ASCII) with TLS 1.2 (and 1.3 where the system has it) switched
// on: older Windows versions offer only TLS 1.0 unless asked, which current servers refuse.
// Certificate checks stay as the system makes them.  Null on failure.
WinHttpHandle openWinHttpSession(const std::string& userAgent);

struct WinHttpTarget {
  std::wstring host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  std::wstring path;  // path and query, never empty
  bool secure = false;
};

// An http:// or https:// address (GBK); nullopt for anything else.
std::optional<WinHttpTarget> crackHttpUrl(const std::string& url);

// The value of a header of the reply (WINHTTP_QUERY_...); nullopt when absent.
std::optional<std::wstring> winHttpHeader(HINTERNET request, DWORD which);

}  // namespace k3
