#pragma once
// Percent-escaping of the request text before it is enciphered.
#include <string>
#include <string_view>

namespace k3 {

// GBK text to ASCII: characters outside ASCII as the percent-escaped bytes of their UTF-8
// form, "%" and every other character that is unsafe in a path segment escaped too;
// letters, digits and "-._~" stay.
std::string urlEscape(std::string_view gbk);

// Undoes any percent-escaping; a "%" not followed by two hexadecimal digits stays as it is.
std::string urlUnescape(std::string_view text);

}  // namespace k3
