/*
 * Makes one enciphered call to a data-service address. callRaw posts a handshake for a call key,
 * then builds the JSON request (rand, funname, appid, param) in the reused request_ and params_
 * members. It percent-escapes the request, enciphers it with the key and posts it as DATA=; the
 * reply is converted from UTF-8 to GBK and parsed into the caller's reply. callData adds the
 * unwrapping of the data member with the same rand, and call trims a parameter list for it.
 */
#include "data/service/DataServiceTransport.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "data/protocol/Envelope.h"
#include "data/protocol/Hex.h"
#include "data/protocol/ProtocolKeys.h"
#include "data/protocol/UrlEscape.h"
#include "data/service/DateTimeText.h"
#include "platform/HttpText.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr std::size_t kMaxCallParams = 5;

// The reply must be the service's envelope; other JSON (a bare number, an array) is as
// unusable as text that is not JSON at all.
bool parseObject(JsonDocument& document, std::string_view text) {
  return document.parse(text) && document.kind() == JsonKind::kObject;
}

}  // namespace

const std::string& noResponseMessage() { return "服务器访问失败!"_gbk; }
const std::string& badReplyMessage() { return "服务器访问错误!"_gbk; }
const std::string& badReplyDataMessage() { return "服务器访问错误!2"_gbk; }

DataServiceTransport::DataServiceTransport(HttpClient& http, Clock& clock) : http_(&http), clock_(&clock) {}

void DataServiceTransport::configure(std::string url, int appId) {
  url_ = std::move(url);
  appId_ = appId;
}

bool DataServiceTransport::call(ReplyDocument& reply, std::string_view funname,
                                std::initializer_list<std::string_view> params, bool plainData) {
  std::vector<std::string> given;
  for (std::string_view param : params) {
    // An empty parameter ends the list, so {"a", "", "b"} sends only "a". A sixth parameter and
    // any after it are dropped.
    if (param.empty() || given.size() == kMaxCallParams) break;
    given.emplace_back(param);
  }
  return callData(reply, funname, given, plainData);
}

bool DataServiceTransport::callData(ReplyDocument& reply, std::string_view funname,
                                    const std::vector<std::string>& params, bool plainData) {
  std::string replyText;
  int rand = 0;
  if (!callRaw(replyText, funname, params, rand, reply)) return false;
  const std::string data = reply.getMemberText("data");
  // A reply with no data counts as success, and the reply stays the whole envelope.
  if (data.empty()) return true;
  // Parses into the same reply, so on success it holds the data object. The rand must be the one
  // this call sent.
  if (!parseObject(reply, plainData ? data : decryptData(data, rand))) {
    setLocalError(reply, kLocalErrorCode, badReplyDataMessage());
    return false;
  }
  return true;
}

bool DataServiceTransport::callRaw(std::string& replyText, std::string_view funname,
                                   const std::vector<std::string>& params, int& rand, ReplyDocument& reply) {
  replyText.clear();
  // Makes a fresh rand for each call; callData gets it back to decipher the reply's data.
  rand = makeRand();
  const std::string key = handshake(reply);
  // handshake has already written the reason into reply.
  if (key.empty()) return false;

  // request_ and params_ are reused across calls, so both are cleared first.
  request_.clear();
  request_.setMember("rand", std::to_string(rand));
  request_.setMember("funname", funname);
  request_.setMember("appid", std::to_string(appId_));
  params_.clear();
  for (const std::string& param : params) params_.append(param);
  request_.setMemberValue("param", params_);
  // Cleared before the post so that nothing of the handshake reply outlives this call.
  reply.clear();

  const std::string plain = urlEscape(request_.toText());
  // The escaped text is enciphered with the handshake key and posted as the form field DATA.
  const std::string response = post(url_, "DATA=" + encryptRequest(plain, key));
  if (response.empty()) {
    setLocalError(reply, kLocalErrorCode, noResponseMessage());
    return false;
  }
  replyText = utf8ToGbk(response);
  if (!parseObject(reply, replyText)) {
    setLocalError(reply, kLocalErrorCode, badReplyMessage());
    return false;
  }
  // A parsed reply with a non-zero errcode fails with the service's own code and message left in
  // reply.
  return reply.errorCode() == "0";
}

void DataServiceTransport::setLocalError(ReplyDocument& reply, std::string_view errcode, std::string_view msg,
                                         std::string_view data) {
  reply.clear();
  reply.setMember("errcode", errcode);
  reply.setMember("msg", msg);
  reply.setMember("data", data);
}

const HttpHeaders& DataServiceTransport::requestHeaders() {
  static const HttpHeaders headers = {
      {"Accept", "*/*"},
      {"Accept-Language", "zh-CN"},
      {"User-Agent", kBrowserUserAgent},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Accept-Encoding", "deflate"},
      {"Connection", "Keep-Alive"},
      {"Cache-Control", "no-cache"},
  };
  return headers;
}

std::string DataServiceTransport::post(const std::string& url, const std::string& body) {
  if (url.empty()) return {};  // not configured: there is nobody to ask
  HttpReply response = http_->post(url, requestHeaders(), body);
  // Any HTTP status passes its body through; only a failed exchange yields "".
  return response.exchanged ? std::move(response.body) : std::string();
}

int DataServiceTransport::makeRand() {
  const std::int64_t sum =
      static_cast<std::int64_t>(clock_->millisecondsSinceStart()) + unixTimeSeconds(clock_->localNow());
  // The last four decimal digits of the sum.
  return static_cast<int>(std::llabs(sum) % 10000);
}

std::string DataServiceTransport::handshake(ReplyDocument& reply) {
  // The handshake body carries the local time as seconds, written by unixTimeText.
  const std::string response = post(url_, "DATA=GETRAND?" + unixTimeText(clock_->localNow()));
  if (response.empty()) {
    setLocalError(reply, kLocalErrorCode, noResponseMessage());
    return {};
  }
  // Replies are UTF-8 on the wire; converted like every other reply so that a Chinese
  // message of a refused handshake reads right.
  if (!parseObject(reply, utf8ToGbk(response))) {
    setLocalError(reply, kLocalErrorCode, badReplyMessage());
    return {};
  }
  // A refusal keeps the service's own errcode and msg in reply as the reason.
  if (reply.errorCode() != "0") return {};
  const std::string data = reply.getMemberText("data");
  // A key that is missing or not hex cannot encipher anything the service would read; an
  // error code "0" must not reach the user as the reason of a failure.
  if (data.empty() || !isHexText(data)) {
    setLocalError(reply, kLocalErrorCode, badReplyMessage());
    return {};
  }
  return decipherCallKey(data);
}

std::string DataServiceTransport::decryptData(std::string_view hex, int rand) {
  // Deciphers the hex data with this call's rand, then converts the result from UTF-8 to GBK.
  return utf8ToGbk(decryptReplyData(hex, rand));
}

std::string DataServiceTransport::encryptRequest(std::string_view text, std::string_view callKey) {
  return ::k3::encryptRequest(text, callKey);
}

std::string DataServiceTransport::replyKey(int rand) { return ::k3::replyKey(rand); }

std::string DataServiceTransport::unixTimeText(const LocalDateTime& local) { return ::k3::unixTimeText(local); }

std::string DataServiceTransport::hexToBytes(std::string_view hex) { return ::k3::hexToBytes(hex); }

long long DataServiceTransport::parseNumber(std::string_view text, int radix) { return ::k3::parseNumber(text, radix); }

std::string DataServiceTransport::bytesToHex(std::string_view bytes) { return ::k3::bytesToHex(bytes); }

}  // namespace k3
