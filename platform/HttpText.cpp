#include "platform/HttpText.h"

#include <algorithm>

namespace k3 {

std::string_view trimmedHttpBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isHttpToken(std::string_view text) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

bool isHttpFieldValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool listHasToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (equalsIgnoringCase(trimmedHttpBlanks(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string_view lastListElement(std::string_view list) {
  const std::size_t comma = list.rfind(',');
  return trimmedHttpBlanks(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

std::optional<std::int64_t> parseContentLength(std::string_view text, std::size_t maxDigits) {
  text = trimmedHttpBlanks(text);
  maxDigits = std::min(maxDigits, kMaxContentLengthDigits);
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  std::int64_t length = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

HttpDeadline::HttpDeadline(int ms, Clock::time_point start)
    : end_(start + std::chrono::milliseconds(std::max(ms, 1))) {}

int HttpDeadline::remainingMs() const {
  const auto left = end_ - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace k3
