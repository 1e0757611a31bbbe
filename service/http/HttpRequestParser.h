#pragma once
// Reads one HTTP/1.x request from the front of a connection's input.  Stateless: the caller
// keeps the bytes and asks again when more arrive, at the earliest when `neededBytes` are in.
#include <cstddef>
#include <string_view>

#include "service/http/HttpMessage.h"

namespace k3::drawd {

struct HttpParseLimits {
  std::size_t maxHeaderBytes = 8192;
  std::size_t maxBodyBytes = 64 * 1024;
};

enum class HttpParseState { kIncomplete, kComplete, kError };

struct HttpParseResult {
  HttpParseState state = HttpParseState::kIncomplete;
  std::size_t consumed = 0;     // kComplete: the request's length in the input
  std::size_t neededBytes = 0;  // kIncomplete: no use asking before the input is this long
  bool headersComplete = false;
  bool expectContinue = false;  // the client waits for "100 Continue" before its body
  int errorStatus = 0;          // kError: 400, 413, 431 or 505
  std::string_view errorText;   // kError: what was wrong, for the reply
  bool isPost = false;          // the request line named POST (errors then answer in JSON)
  HttpRequest request;          // kComplete (and headers of kIncomplete once complete)
};

HttpParseResult parseHttpRequest(std::string_view input, const HttpParseLimits& limits);

}  // namespace k3::drawd
