#pragma once
// HTTP/1.1 over plain sockets for the command-line tools and the tests (no https).  One
// connection per exchange; redirects and compressed replies as the Windows client handles
// them.  Every wait is bounded by the time-outs, so a dead or dribbling server never holds the
// caller for good.
#include <string>

#include "platform/HttpClient.h"
#include "platform/HttpText.h"
#include "platform/http/FollowedExchange.h"

namespace k3 {

class PosixHttpClient : public HttpClient {
 public:
  // A larger reply is refused rather than held in memory.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  explicit PosixHttpClient(HttpTimeouts timeouts = {}, std::string userAgent = kBrowserUserAgent);

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override;
  HttpReply get(const std::string& url) override;
  HttpReply head(const std::string& url) override;

 private:
  HttpReply exchange(SingleRequest request);
  SingleReply exchangeOnce(const SingleRequest& request) const;

  HttpTimeouts timeouts_;
  std::string userAgent_;
};

}  // namespace k3
