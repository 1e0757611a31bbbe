/*
 * Parses trusted proxy entries into a family, address bytes and prefix length, and tests addresses
 * against them. add fills the range list, contains matches the prefix's whole bytes and then its
 * masked remainder, and clientOf uses contains to walk X-Forwarded-For from the right.
 */
#include "service/http/TrustedProxies.h"

#include <arpa/inet.h>

#include <cstring>

#include "service/http/HttpServer.h"

namespace k3::drawd {
namespace {

// An address as its family and bytes; family 0 when it is none.
struct Address {
  int family = 0;
  std::array<std::uint8_t, 16> bytes{};
};

// Both families are tried on the same bytes: an IPv4 address fills only the first four. The family
// stays 0 when neither parses.
Address parseAddress(const std::string& text) {
  Address address;
  if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET;
  } else if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1) {
    address.family = AF_INET6;
  }
  return address;
}

std::string trimmed(std::string_view text) {
  const auto start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return "";
  return std::string(text.substr(start, text.find_last_not_of(" \t") + 1 - start));
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& ranges) {
  for (const std::string& range : ranges) add(range);
}

bool TrustedProxies::add(const std::string& range) {
  const auto slash = range.find('/');
  const Address address = parseAddress(range.substr(0, slash));
  if (address.family == 0) return false;
  const int maxBits = address.family == AF_INET ? 32 : 128;
  int bits = maxBits;
  if (slash != std::string::npos) {
    const std::string length = range.substr(slash + 1);
    if (length.empty() || length.size() > 3 || length.find_first_not_of("0123456789") != std::string::npos) return false;
    bits = std::stoi(length);
    if (bits > maxBits) return false;
  }
  ranges_.push_back(Range{address.family, address.bytes, bits});
  return true;
}

bool TrustedProxies::contains(const std::string& text) const {
  const Address address = parseAddress(text);
  if (address.family == 0) return false;
  for (const Range& range : ranges_) {
    if (range.family != address.family) continue;
    const int whole = range.prefixBits / 8, rest = range.prefixBits % 8;
    if (std::memcmp(range.bytes.data(), address.bytes.data(), static_cast<std::size_t>(whole)) != 0) continue;
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    if ((range.bytes[whole] & mask) == (address.bytes[whole] & mask)) return true;
  }
  return false;
}

std::string TrustedProxies::clientOf(const HttpRequest& request) const {
  if (const std::string real = canonicalIpAddress(trimmed(request.realIp)); !real.empty()) return real;
  // From the right: the hops our proxies added, up to the first address that is not one of them.
  std::string_view list = request.forwardedFor;
  while (!list.empty()) {
    const auto comma = list.rfind(',');
    const std::string entry = trimmed(list.substr(comma == std::string_view::npos ? 0 : comma + 1));
    list = list.substr(0, comma == std::string_view::npos ? 0 : comma);
    const std::string address = canonicalIpAddress(entry);
    if (address.empty()) return "";
    if (!contains(address) || list.empty()) return address;
  }
  return "";
}

}  // namespace k3::drawd
