#pragma once
// Output as UTF-8 bytes with LF line ends, whatever the console code page: the test scripts
// read it on Linux.
#include <windows.h>

#include <string>
#include <string_view>

namespace uidriver {

std::string toUtf8(std::wstring_view text);
void useBinaryOutput();
void printLine(std::string_view utf8);
void printError(std::string_view utf8);
// One window as "0x<handle>\t<class>\t<caption>".
void printWindow(HWND window);

}  // namespace uidriver
