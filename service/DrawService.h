#pragma once
// The service's answer to each HTTP request: the enciphered protocol on any POST path, and
// the plain pages (newest issue, trend page, update download) on GET and HEAD.
#include <cstdint>
#include <string>

#include "service/protocol/CallKeys.h"
#include "service/draws/DrawSnapshot.h"
#include "service/http/HttpMessage.h"
#include "service/http/HttpRequestParser.h"
#include "service/protocol/ProtocolHandler.h"
#include "service/protocol/ServiceSettings.h"

namespace k3::drawd {

class DrawService {
 public:
  DrawService(ServiceSettings settings, const CallKeys& keys);
  DrawService(const DrawService&) = delete;
  DrawService& operator=(const DrawService&) = delete;

  HttpResponse respond(const HttpRequest& request, const Peer& peer, const DrawSnapshot& draws, std::int64_t nowUnix);

  // The answer to a request that could not be read; the connection closes after it.
  HttpResponse rejectMalformed(const HttpParseResult& parse) const;
  HttpResponse timedOut() const;

  const ServiceSettings& settings() const { return settings_; }

 private:
  HttpResponse download(const std::string& path, bool headOnly) const;

  ServiceSettings settings_;
  ProtocolHandler protocol_;
  std::string releaseName_;
};

// A Host header fit to be echoed into addresses; otherwise the fallback.
std::string hostForAddresses(const std::string& host, const std::string& fallback);

}  // namespace k3::drawd
