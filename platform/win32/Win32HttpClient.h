#pragma once
// HTTP and HTTPS exchanges through WinHTTP, synchronous, with the system's certificate checks.
// Redirects are followed and compressed replies decoded (FollowedExchange.h).  Every wait is
// bounded by the time-outs, so a dead or dribbling server never freezes the window for good.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/http/FollowedExchange.h"

namespace k3 {

class Win32HttpClient : public HttpClient {
 public:
  // Sent when the caller's headers carry no User-Agent: the one a Windows browser component
  // would send, as some servers refuse requests without one.
  static constexpr const char* kDefaultUserAgent =
      "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
  // A larger reply is refused rather than held in memory.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  explicit Win32HttpClient(HttpTimeouts timeouts = {}, const std::string& userAgent = kDefaultUserAgent);
  ~Win32HttpClient() override;

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override;
  HttpReply get(const std::string& url) override;
  HttpReply head(const std::string& url) override;

 private:
  // Keeps <winhttp.h> out of this header: it clashes with <wininet.h>.
  struct SessionCloser {
    void operator()(void* session) const;
  };

  HttpReply exchange(SingleRequest request);
  // One exchange with the time-outs; each redirect gets the time-outs anew.
  SingleReply exchangeOnce(const SingleRequest& request);

  HttpTimeouts timeouts_;
  std::unique_ptr<void, SessionCloser> session_;
};

}  // namespace k3
