#pragma once
// GBK texts at the wide-character APIs.  Our own code page 936 table, never the system code
// page, so Chinese shows correctly whatever locale Windows runs in.
#include <string>
#include <string_view>

namespace k3 {

std::wstring toWide(std::string_view gbk);
std::string fromWide(std::wstring_view wide);

}  // namespace k3
