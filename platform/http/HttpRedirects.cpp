/*
 * Resolves a redirect's Location against the address that was asked and decides whether and how
 * the redirect is followed. splitAddress breaks an http or https address into scheme, authority,
 * path and query, dropping any fragment, and joined puts such parts back together.
 * resolveReference splits the base, then takes an absolute reference whole, gives a "//host"
 * reference the base's scheme, or merges a path or query into the base's parts with dot segments
 * removed. redirectStep applies the status and scheme rules on top of resolveReference. An empty
 * string stands for an address that cannot be resolved, and redirectStep turns it into a refusal.
 */
#include "platform/http/HttpRedirects.h"

#include <algorithm>
#include <optional>

namespace k3 {
namespace {

// Only 'A' to 'Z' change; every other byte, 8-bit ones included, passes through as it is.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
  return out;
}

struct Parts {
  std::string scheme;     // lower case, "http" or "https"
  std::string authority;  // as written
  std::string path;       // from the first '/', may be empty
  std::string query;      // with its '?', may be empty
};

// The scheme of an address: the letters before ':' when they form one.
std::optional<std::string> schemeOf(std::string_view text) {
  // A leading ':' gives no scheme at all.
  const auto colon = text.find(':');
  if (colon == text.npos || colon == 0) return std::nullopt;
  const std::string_view scheme = text.substr(0, colon);
  const bool letters = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  });
  const bool startsWithLetter = (scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z');
  if (!letters || !startsWithLetter) return std::nullopt;
  return lowered(scheme);
}

std::optional<Parts> splitAddress(std::string_view url) {
  const auto scheme = schemeOf(url);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  // The lowered scheme has the same length as the written one, so size + 1 also skips the ':'.
  std::string_view rest = url.substr(scheme->size() + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  rest = rest.substr(0, rest.find('#'));
  const auto authorityEnd = rest.find_first_of("/?");
  Parts parts;
  parts.scheme = *scheme;
  parts.authority = std::string(rest.substr(0, authorityEnd));
  if (parts.authority.empty()) return std::nullopt;
  rest = authorityEnd == rest.npos ? std::string_view() : rest.substr(authorityEnd);
  const auto queryStart = rest.find('?');
  parts.path = std::string(rest.substr(0, queryStart));
  if (queryStart != rest.npos) parts.query = std::string(rest.substr(queryStart));
  return parts;
}

// The path with "." and ".." segments taken out, as an address's path is read.
std::string withoutDotSegments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.substr(0, 3) == "../") {
      path.remove_prefix(3);
    } else if (path.substr(0, 2) == "./") {
      path.remove_prefix(2);
    } else if (path.substr(0, 3) == "/./") {
      // Only the leading "/." is dropped, so the path keeps its slash: "/./d" goes on as "/d".
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.substr(0, 4) == "/../" || path == "/..") {
      // A final "/.." leaves "/" to be copied, so "/a/b/.." ends as "/a/".
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const auto lastSlash = out.rfind('/');
      // Removes the last copied segment together with its slash; with nothing copied yet it clears
      // an empty string. Example: "/a/b/../c/./d" copies "/a", "/b", drops "/b" again, copies "/c"
      // and "/d", giving "/a/c/d".
      out.erase(lastSlash == out.npos ? 0 : lastSlash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      // The search starts after the leading '/', so each copied segment keeps its own slash.
      const auto next = path.find('/', 1);
      out.append(path.substr(0, next));
      path = next == path.npos ? std::string_view() : path.substr(next);
    }
  }
  return out;
}

// Printable ASCII only: a Location with spaces, control or 8-bit bytes is no address we send.
bool isAddressText(std::string_view text) {
  // With either signedness of char, 8-bit bytes fall outside 0x21 to 0x7E and fail.
  return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string joined(const Parts& parts) {
  return parts.scheme + "://" + parts.authority + (parts.path.empty() ? "/" : parts.path) + parts.query;
}

}  // namespace

std::string resolveReference(std::string_view base, std::string_view reference) {
  const auto from = splitAddress(base);
  // The base must be an http or https address itself; an empty Location resolves to nothing.
  if (!from || reference.empty() || !isAddressText(reference)) return {};
  reference = reference.substr(0, reference.find('#'));
  // An absolute reference goes through splitAddress and joined so its scheme is lowered and an
  // empty path becomes "/"; any other scheme, such as "ftp:", yields "".
  if (schemeOf(reference)) {
    const auto absolute = splitAddress(reference);
    return absolute ? joined(*absolute) : std::string();
  }
  Parts target = *from;
  if (reference.substr(0, 2) == "//") {
    const auto absolute = splitAddress(from->scheme + ":" + std::string(reference));
    return absolute ? joined(*absolute) : std::string();
  }
  const auto queryStart = reference.find('?');
  const std::string_view path = reference.substr(0, queryStart);
  const std::string_view query = queryStart == reference.npos ? std::string_view() : reference.substr(queryStart);
  // A reference of only "?q" keeps the base's path and replaces its query.
  if (path.empty()) {
    target.query = std::string(query);
    return joined(target);
  }
  std::string merged;
  if (path.front() == '/') {
    merged = std::string(path);
  } else {
    const std::string basePath = from->path.empty() ? "/" : from->path;
    // A relative path replaces the base's last segment: base path "/a/b" and reference "c" give
    // "/a/c".
    merged = basePath.substr(0, basePath.rfind('/') + 1) + std::string(path);
  }
  target.path = withoutDotSegments(merged);
  target.query = std::string(query);
  return joined(target);
}

// Follow is reached only for a redirect status, a resolvable Location and no step down from https.
RedirectStep redirectStep(std::string_view method, std::string_view url, int status, std::string_view location) {
  RedirectStep step;
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (!redirect || location.empty()) return step;
  // From here on every early return refuses the redirect.
  step.verdict = RedirectVerdict::Refuse;
  step.url = resolveReference(url, location);
  if (step.url.empty()) return step;
  // schemeOf lowers its result, so "HTTPS:" also counts as secure.
  const bool fromSecure = schemeOf(url) == std::optional<std::string>("https");
  const bool toSecure = schemeOf(step.url) == std::optional<std::string>("https");
  if (fromSecure && !toSecure) return step;
  step.verdict = RedirectVerdict::Follow;
  // POST answered by 302 becomes GET, HEAD answered by 303 stays HEAD, PUT answered by 301 stays
  // PUT.
  const bool becomesGet = (status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST");
  step.method = becomesGet ? "GET" : std::string(method);
  step.keepsBody = status == 307 || status == 308;
  return step;
}

}  // namespace k3
