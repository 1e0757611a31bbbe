#pragma once
// One call of an HTTP client as the program sees it: the request, the redirects it is sent on
// (HttpRedirects.h) and the decoding of a compressed reply (ContentDecoding.h), around the
// single exchanges that each platform's client makes its own way.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/HttpClient.h"

namespace k3 {

struct SingleRequest {
  std::string method;
  std::string url;
  HttpHeaders headers;
  const std::string* body = nullptr;  // null: a request without a body
};

// One exchange, no redirect followed, the body as it came.  `reply.exchanged` false for a
// failure.  `location` and `contentEncoding` are the headers' values, "" when absent.
struct SingleReply {
  HttpReply reply;
  std::string location;
  std::string contentEncoding;
};

using SingleExchange = std::function<SingleReply(const SingleRequest&)>;

// The caller's request through `exchange`, following redirects and decoding the final reply
// into at most `maxBodyBytes`.  Asks for the codings it reads when the caller's headers name
// none.  A redirect it refuses, one too many, or a reply it cannot decode fails the call.
HttpReply exchangeFollowingRedirects(SingleRequest request, std::size_t maxBodyBytes, const SingleExchange& exchange);

}  // namespace k3
