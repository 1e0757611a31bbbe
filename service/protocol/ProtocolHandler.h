#pragma once
// The enciphered POST protocol: the key handshake and the calls "init", "newestdraw" and
// "select_draw".  Every answer, also for bad input, is a JSON reply with "errcode", "msg"
// and "data", in that order.
#include <cstdint>
#include <string>
#include <string_view>

#include "service/protocol/CallKeys.h"
#include "service/draws/DrawSnapshot.h"
#include "service/protocol/ServiceSettings.h"

namespace k3::drawd {

// The reply codes other than "0".
enum class ReplyError {
  kMalformed = 1,  // no DATA=, bad hex, not JSON, missing or bad members, too large
  kUnknownFunction = 2,
  kWrongAppId = 3,
  kUnknownKey = 4,  // neither key of this client for this minute or the last deciphers the request
  kNoDraws = 5,
};

inline constexpr int kDefaultSelectCount = 50;
inline constexpr int kMaxSelectCount = 200;

std::string errorReply(ReplyError code, std::string_view message);

class ProtocolHandler {
 public:
  ProtocolHandler(const ServiceSettings& settings, const CallKeys& keys);
  ProtocolHandler(const ProtocolHandler&) = delete;
  ProtocolHandler& operator=(const ProtocolHandler&) = delete;

  // `client` (the peer's address) and the minute of `nowUnix` make the call key; `host` is
  // what the init reply's addresses point at ("host:port").
  std::string handle(std::string_view body, const std::string& client, const std::string& host,
                     const DrawSnapshot& draws, std::int64_t nowUnix);

 private:
  std::string handshake(const std::string& client, std::int64_t nowUnix);
  std::string call(std::string_view hex, const std::string& client, const std::string& host, const DrawSnapshot& draws,
                   std::int64_t nowUnix);

  const ServiceSettings& settings_;
  const CallKeys& keys_;
  std::string releaseUrlName_;  // the release file's name, percent-escaped
};

// Percent-escapes every byte but letters, digits and "-._~".
std::string escapePathSegment(std::string_view text);

}  // namespace k3::drawd
