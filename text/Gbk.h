#pragma once
// Conversions at the edges of the program: UTF-8 (service replies, files, consoles) and
// UTF-16 (the Windows wide-character APIs) to and from the GBK text used inside.
#include <string>
#include <string_view>

namespace k3 {

// Characters that code page 936 lacks become '?', as Windows' own conversion does.
std::string utf8ToGbk(std::string_view utf8);
std::string utf16ToGbk(std::u16string_view utf16);

// Bytes that are not GBK become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);
std::u16string gbkToUtf16(std::string_view gbk);

}  // namespace k3
