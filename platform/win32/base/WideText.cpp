/*
 * Converts between GBK bytes and wide strings through UTF-16, copying code units one for one,
 * which the static_assert below makes valid.
 */
#include "platform/win32/base/WideText.h"

#include "text/Gbk.h"

namespace k3 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows wide character is UTF-16");

std::wstring toWide(std::string_view gbk) {
  const std::u16string utf16 = gbkToUtf16(gbk);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string fromWide(std::wstring_view wide) { return utf16ToGbk(std::u16string(wide.begin(), wide.end())); }

}  // namespace k3
