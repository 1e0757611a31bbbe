#pragma once
// Conversions at the edges of the program: UTF-8 (service replies, files, consoles) and
// UTF-16 (the Windows wide-character APIs) to and from the GBK text used inside.
#include <string>
#include <string_view>

namespace k3 {

// Characters that code page 936 lacks become '?', as Windows' own conversion does.
std::string utf8ToGbk(std::string_view utf8);
std::string utf16ToGbk(std::u16string_view utf16);

// Like utf16ToGbk, but a character code page 936 lacks is written as 〔U+XXXX〕 (its code
// point in upper-case hex, four to six digits), never as '?'; a "〔U+" of the text itself is
// written as 〔U+3014〕U+, so every 〔U+ in the result starts such a mark.  A lone surrogate is
// marked as it is.
std::string utf16ToGbkMarked(std::u16string_view utf16);
// The way back: every 〔U+XXXX〕 becomes its character again, so a marked text read back is the
// text that was marked.  A 〔U+ that starts no well-formed mark stays as it is.
std::u16string gbkMarkedToUtf16(std::string_view gbk);
// The same for a text already read into UTF-16.
std::u16string unmarkUtf16(std::u16string_view text);

// Bytes that are not GBK become U+FFFD.
std::string gbkToUtf8(std::string_view gbk);
std::u16string gbkToUtf16(std::string_view gbk);

}  // namespace k3
