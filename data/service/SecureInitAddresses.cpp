/*
 * Detects https addresses and rewrites http ones to https, matching the scheme without regard to
 * case. keepOnHttps applies the rewrite to each address field of an InitConfig and leaves
 * latestVersion and seoText alone.
 */
#include "data/service/SecureInitAddresses.h"

#include <algorithm>

namespace k3 {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // Only the text is lowered, so the prefix must be given in lower case.
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return p == (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t);
         });
}

}  // namespace

bool isHttpsAddress(std::string_view address) { return startsWithIgnoringCase(address, "https://"); }

std::string upgradedToHttps(std::string_view address) {
  constexpr std::string_view kHttp = "http://";
  if (!startsWithIgnoringCase(address, kHttp)) return std::string(address);
  std::string_view rest = address.substr(kHttp.size());
  // The authority ends at the first "/", "?" or "#", or at the end of the text.
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view tail = authorityEnd == rest.npos ? std::string_view() : rest.substr(authorityEnd);
  // The port of plain HTTP is no port of https.
  if (authority.size() > 3 && authority.substr(authority.size() - 3) == ":80") authority.remove_suffix(3);
  return "https://" + std::string(authority) + std::string(tail);
}

void keepOnHttps(InitConfig& config) {
  for (std::string* address :
       {&config.drawUrl, &config.newIssueUrl, &config.advertUrl, &config.advertUrl2, &config.updateUrl}) {
    *address = upgradedToHttps(*address);
  }
}

}  // namespace k3
