#pragma once
// HTTP and HTTPS exchanges through WinHTTP, synchronous, with the system's certificate checks.
// Redirects are followed and compressed replies decoded (FollowedExchange.h).  Every wait is
// bounded by the time-outs, so a dead or dribbling server never freezes the window for good.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/HttpText.h"
#include "platform/http/FollowedExchange.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {

class Win32HttpClient : public HttpClient {
 public:
  // A larger reply is refused rather than held in memory.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  explicit Win32HttpClient(HttpTimeouts timeouts = {}, const std::string& userAgent = kBrowserUserAgent);
  ~Win32HttpClient() override;

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override;
  HttpReply get(const std::string& url) override;
  HttpReply head(const std::string& url) override;

 private:
  HttpReply exchange(SingleRequest request);
  // One exchange with the time-outs; each redirect gets the time-outs anew.
  SingleReply exchangeOnce(const SingleRequest& request);

  HttpTimeouts timeouts_;
  WinHttpHandle session_;
};

}  // namespace k3
