#pragma once
// The HTTP client of the data-service calls, with one thing added: every reply's Date header,
// the service's clock, goes to a listener the moment the reply arrives, so that the countdown
// can run on the service's time rather than on a PC clock that may be minutes off.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/HttpClient.h"
#include "platform/HttpDate.h"

namespace k3 {

class ServiceTimeReader : public HttpClient {
 public:
  using Listener = std::function<void(std::int64_t unixSeconds)>;

  explicit ServiceTimeReader(HttpClient& http) : http_(&http) {}

  void setListener(Listener listener) { listener_ = std::move(listener); }

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override {
    return read(http_->post(url, headers, body));
  }
  HttpReply get(const std::string& url) override { return read(http_->get(url)); }
  HttpReply head(const std::string& url) override { return read(http_->head(url)); }

 private:
  HttpClient* http_;
  Listener listener_;

  HttpReply read(HttpReply reply) const {
    if (listener_ && reply.exchanged) {
      if (const auto serviceTime = parseHttpDate(reply.date)) listener_(*serviceTime);
    }
    return reply;
  }
};

}  // namespace k3
