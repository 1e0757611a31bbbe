/*
 * Handles the driver's output: wide Windows text is converted to UTF-8, and lines go to standard
 * output while "uidriver:"-prefixed errors go to standard error, each flushed at once.
 * `useBinaryOutput` switches both streams to binary mode so the C runtime passes the UTF-8 bytes
 * and '\n' through unchanged for every later write.
 */
#include "Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "TopLevelWindows.h"

namespace uidriver {

std::string toUtf8(std::wstring_view text) {
  // The first conversion call measures the UTF-8 length, and the second fills a string of exactly
  // that size.
  if (text.empty()) return {};
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

void useBinaryOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void printLine(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void printError(std::string_view utf8) {
  std::fputs("uidriver: ", stderr);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void printWindow(HWND window) {
  char handle[32];
  // A window prints as handle, class and caption separated by tabs, for example
  // "0x1A2B\tButton\tOK".
  std::snprintf(handle, sizeof handle, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  printLine(std::string(handle) + '\t' + toUtf8(className(window)) + '\t' + toUtf8(windowText(window)));
}

}  // namespace uidriver
