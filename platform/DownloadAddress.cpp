#include "platform/DownloadAddress.h"

#include <algorithm>

#include "text/AsciiCase.h"

namespace k3 {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool isDownloadAddress(std::string_view url) {
  std::size_t schemeLength = 0;
  if (startsWithIgnoringCase(url, "http://")) {
    schemeLength = 7;
  } else if (startsWithIgnoringCase(url, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  const std::string_view rest = url.substr(schemeLength);
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return false;
  return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace k3
