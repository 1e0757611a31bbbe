#pragma once
// The reverse proxies whose requests name their client: addresses or ranges (ADDRESS/PREFIX).
// Only for a connection from one of them is a client address taken from the request: from
// X-Real-IP, or else the last address in X-Forwarded-For that is not a trusted proxy (the one
// the nearest untrusted hop connected from; what a client wrote further left is not believed).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "service/http/HttpMessage.h"

namespace k3::drawd {

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // Each "ADDRESS" or "ADDRESS/PREFIX"; one that is neither is left out (check with `add`).
  TrustedProxies(const std::vector<std::string>& ranges);  // NOLINT: a list of ranges is one
  // False when `range` is no IP address with an optional prefix length that fits it.
  bool add(const std::string& range);

  bool empty() const { return ranges_.empty(); }
  bool contains(const std::string& address) const;
  // The client a request from a trusted proxy names; "" when it names none usable.
  std::string clientOf(const HttpRequest& request) const;

 private:
  struct Range {
    int family = 0;
    std::array<std::uint8_t, 16> bytes{};
    int prefixBits = 0;
  };
  std::vector<Range> ranges_;
};

}  // namespace k3::drawd
