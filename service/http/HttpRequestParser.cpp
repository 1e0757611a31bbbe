/*
 * Parses one HTTP/1.x request from the front of a buffer without keeping state, so each call
 * rescans from the start. It skips leading line ends, then reads the request line and header lines
 * up to the empty line. It checks the method, target and version, and records the headers it acts
 * on: length, host, forwarding, connection and expectation. Once the headers are in, it waits for
 * the Content-Length body. A call returns an incomplete result with the input length worth waiting
 * for, an error with its status, or a complete request with the bytes it took, so pipelined input
 * after it stays in the buffer.
 */
#include "service/http/HttpRequestParser.h"

#include <algorithm>

#include "platform/HttpText.h"

namespace k3::drawd {
namespace {

// Fifteen digits keep any accepted length far below the range of a 64-bit count.
constexpr std::size_t kMaxRequestContentLengthDigits = 15;

// The partly filled result is kept, so fields such as isPost reach the error reply.
HttpParseResult failure(HttpParseResult result, int status, std::string_view text) {
  result.state = HttpParseState::kError;
  result.errorStatus = status;
  result.errorText = text;
  return result;
}

// The path of an origin-form or absolute-form target; false for anything else.
bool pathOfTarget(std::string_view target, std::string& path) {
  // Asterisk form: the path is "*" itself.
  if (target == "*") {
    path.assign(1, '*');
    return true;
  }
  if (target.front() != '/') {
    const std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || !isHttpToken(target.substr(0, scheme))) return false;
    const std::size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  // Query and fragment are cut off the path.
  path = std::string(target.substr(0, target.find_first_of("?#")));
  return true;
}

}  // namespace

HttpParseResult parseHttpRequest(std::string_view input, const HttpParseLimits& limits) {
  HttpParseResult result;
  // Blank lines before a request are allowed (some clients send one after a body).
  std::size_t pos = 0;
  while (pos < input.size() && (input[pos] == '\r' || input[pos] == '\n') && pos < limits.maxHeaderBytes) ++pos;
  // The header size limit counts from here, after the skipped line ends.
  const std::size_t start = pos;

  // The request line and the header lines, up to the empty line.
  HttpRequest& request = result.request;
  bool first = true;
  bool sawContentLength = false, sawHost = false;
  std::uint64_t contentLength = 0;
  while (true) {
    const std::size_t newline = input.find('\n', pos);
    // Either no full line is in yet or the header has grown to the limit.
    if (newline == std::string_view::npos || newline - start >= limits.maxHeaderBytes) {
      // A first word that is not a token cannot begin a request, so it is refused now rather than
      // after more bytes arrive.
      if (first && input.size() > start) {
        // Answer a line that can never start a request at once instead of waiting for more.
        const std::string_view sofar = input.substr(start);
        const std::size_t space = sofar.find(' ');
        if (!isHttpToken(sofar.substr(0, space == std::string_view::npos ? sofar.size() : space))) {
          return failure(result, 400, "malformed request line");
        }
        result.isPost = sofar.substr(0, 5) == "POST ";
      }
      // The header limit counts only bytes after the skipped line ends.
      if (input.size() - start >= limits.maxHeaderBytes) return failure(result, 431, "request header too large");
      // At least one more byte is needed before parsing can get further.
      result.neededBytes = input.size() + 1;
      return result;
    }
    std::string_view line = input.substr(pos, newline - pos);
    pos = newline + 1;
    // Lines may end in CRLF or a bare LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos) {
      return failure(result, 400, "stray control character in the request header");
    }
    if (first) {
      first = false;
      const std::size_t sp1 = line.find(' ');
      const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
      // The request line must hold exactly two spaces: method, target, version.
      if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
        return failure(result, 400, "malformed request line");
      }
      const std::string_view method = line.substr(0, sp1);
      const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
      const std::string_view version = line.substr(sp2 + 1);
      if (!isHttpToken(method)) return failure(result, 400, "malformed request method");
      result.isPost = method == "POST";
      if (target.empty() || !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; }) ||
          !pathOfTarget(target, request.path)) {
        return failure(result, 400, "malformed request target");
      }
      // Only the form "HTTP/d.d" passes; other majors are well formed but get 505, so "HTTP/2.0"
      // is answered 505 and "HTTP/1x1" 400.
      if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
          version[5] > '9' || version[7] < '0' || version[7] > '9') {
        return failure(result, 400, "malformed HTTP version");
      }
      if (version[5] != '1') return failure(result, 505, "only HTTP/1.0 and HTTP/1.1 are supported");
      request.method = std::string(method);
      request.target = std::string(target);
      request.minorVersion = version[7] - '0';
      // HTTP/1.0 defaults to closing; a Connection header below can still change it.
      request.keepAlive = request.minorVersion >= 1;
      continue;
    }
    if (line.empty()) break;
    // Obsolete line folding is refused.
    if (line.front() == ' ' || line.front() == '\t') return failure(result, 400, "folded header lines");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !isHttpToken(line.substr(0, colon))) {
      return failure(result, 400, "malformed header line");
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmedHttpBlanks(line.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; })) {
      return failure(result, 400, "control character in a header value");
    }
    if (equalsIgnoringCase(name, "Content-Length")) {
      // Fifteen digits at most: a longer length is refused as malformed, not as too large.
      const auto parsed = parseContentLength(value, kMaxRequestContentLengthDigits);
      if (!parsed) return failure(result, 400, "malformed Content-Length");
      const auto length = static_cast<std::uint64_t>(*parsed);
      // A repeated Content-Length with the same value is accepted; differing values are not.
      if (sawContentLength && length != contentLength) return failure(result, 400, "conflicting Content-Length");
      sawContentLength = true;
      contentLength = length;
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
      // Without chunked bodies a request body must announce its length.
      return failure(result, 501, "Transfer-Encoding is not supported; send Content-Length");
    } else if (equalsIgnoringCase(name, "Host")) {
      // A second Host is refused even when it is equal to the first.
      if (sawHost) return failure(result, 400, "more than one Host header");
      sawHost = true;
      request.host = std::string(value);
    } else if (equalsIgnoringCase(name, "X-Forwarded-For")) {
      // Several X-Forwarded-For headers join in order with commas; for X-Real-IP the last one
      // wins.
      if (!request.forwardedFor.empty()) request.forwardedFor += ',';
      request.forwardedFor += value;
    } else if (equalsIgnoringCase(name, "X-Real-IP")) {
      request.realIp = std::string(value);
    } else if (equalsIgnoringCase(name, "Connection")) {
      // When both tokens appear, close wins.
      if (listHasToken(value, "close"))
        request.keepAlive = false;
      else if (listHasToken(value, "keep-alive"))
        request.keepAlive = true;
    } else if (equalsIgnoringCase(name, "Expect")) {
      // 100-continue counts only for HTTP/1.1 clients.
      if (equalsIgnoringCase(value, "100-continue")) result.expectContinue = request.minorVersion >= 1;
    }
  }
  // Host is required from HTTP/1.1 on.
  if (request.minorVersion >= 1 && !sawHost) return failure(result, 400, "HTTP/1.1 request without Host");
  // An oversized body is refused from its announced length, before any of it is read.
  if (contentLength > limits.maxBodyBytes) return failure(result, 413, "request body too large");

  result.headersComplete = true;
  // Headers ending at byte 120 with Content-Length 30 give total 150; with 100 bytes in,
  // neededBytes is 150.
  const std::size_t total = pos + static_cast<std::size_t>(contentLength);
  if (input.size() < total) {
    result.neededBytes = total;
    return result;
  }
  // Only this request's body is taken; bytes after total belong to the next request.
  request.body = std::string(input.substr(pos, static_cast<std::size_t>(contentLength)));
  result.consumed = total;
  result.state = HttpParseState::kComplete;
  return result;
}

}  // namespace k3::drawd
