#pragma once
// HTTP/1.1 over plain sockets for the command-line tools and the tests (no https).  One
// connection per exchange; redirects and compressed replies as the Windows client handles
// them.  Every wait is bounded by the time-outs, so a dead or dribbling server never holds the
// caller for good.
#include <string>

#include "platform/HttpClient.h"
#include "platform/http/FollowedExchange.h"

namespace k3 {

class PosixHttpClient : public HttpClient {
 public:
  // Sent when the caller's headers carry no User-Agent: the one a Windows browser component
  // would send, as some servers refuse requests without one.
  static constexpr const char* kDefaultUserAgent =
      "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
  // A larger reply is refused rather than held in memory.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  explicit PosixHttpClient(HttpTimeouts timeouts = {}, std::string userAgent = kDefaultUserAgent);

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
