#pragma once
// The client side of one data-service endpoint: key handshake, enciphered request, reply
// conversion and parse, and the unwrapping of the reply's data.  Every failure it detects is
// written into the caller's reply in the shape of the service's own errors, so callers read
// "errcode" and "msg" the same way whoever failed.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "data/json/JsonArray.h"
#include "data/json/JsonDocument.h"
#include "data/json/ReplyDocument.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

namespace k3 {

// Code and messages of the failures the client detects itself.
inline constexpr std::string_view kLocalErrorCode = "9999";
const std::string& noResponseMessage();    // 服务器访问失败!
const std::string& badReplyMessage();      // 服务器访问错误!
const std::string& badReplyDataMessage();  // 服务器访问错误!2

class DataServiceTransport {
 public:
  DataServiceTransport(HttpClient& http, Clock& clock);

  void configure(std::string url, int appId);
  const std::string& url() const { return url_; }
  int appId() const { return appId_; }

  // The parameters end at the first empty text, and there are at most five.
  bool call(ReplyDocument& reply, std::string_view funname, std::initializer_list<std::string_view> params = {},
            bool plainData = false);
  // callRaw, then the reply's "data" member: deciphered (or, with plainData, taken as it is)
  // and parsed into `reply`, which then holds the data object itself.  An empty "data" leaves
  // the whole reply.
  bool callData(ReplyDocument& reply, std::string_view funname, const std::vector<std::string>& params, bool plainData);
  // One call: handshake, request, post, conversion to GBK and parse.  `replyText` gets the
  // converted reply and `rand` the call's random number; true when "errcode" reads "0".
  bool callRaw(std::string& replyText, std::string_view funname, const std::vector<std::string>& params, int& rand,
               ReplyDocument& reply);

  // Clears the reply and sets "errcode", "msg" and "data" as strings.
  static void setLocalError(ReplyDocument& reply, std::string_view errcode, std::string_view msg,
                            std::string_view data = {});
  // One POST with the service's headers; the body whatever the status, "" when no response came.
  std::string post(const std::string& url, const std::string& body);
  // 0 to 9999, from the milliseconds since start-up and the local time.
  int makeRand();
  // The call key, or "" with the reason in `reply`.
  std::string handshake(ReplyDocument& reply);

  // The reply data's two layers undone, converted to GBK.
  static std::string decryptData(std::string_view hex, int rand);
  static std::string encryptRequest(std::string_view text, std::string_view callKey);
  static std::string replyKey(int rand);
  // Seconds since the local date-time 1970-01-01 08:00:00, as decimal text.
  static std::string unixTimeText(const LocalDateTime& local);
  static std::string hexToBytes(std::string_view hex);
  static long long parseNumber(std::string_view text, int radix);
  static std::string bytesToHex(std::string_view bytes);

  static const HttpHeaders& requestHeaders();

 private:
  HttpClient* http_;
  Clock* clock_;
  std::string url_;
  JsonDocument request_;
  JsonArray params_;
  int appId_ = 0;
};

}  // namespace k3
