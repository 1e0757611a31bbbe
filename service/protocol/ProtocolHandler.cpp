#include "service/protocol/ProtocolHandler.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "data/protocol/Envelope.h"
#include "data/protocol/Hex.h"
#include "data/protocol/UrlEscape.h"
#include "service/protocol/ReplyJson.h"

namespace k3::drawd {
namespace {

using Json = nlohmann::json;

// Every reply is {"errcode":…,"msg":…,"data":…}, written straight into its text.
constexpr std::string_view kSuccessHead = R"({"errcode":"0","msg":"","data":)";

std::string successReply(std::string_view data) {
  std::string reply(kSuccessHead);
  appendJsonString(reply, data);
  reply += '}';
  return reply;
}

// A success reply whose data is hex text, which needs no escaping.
template <typename WriteHex>
std::string hexReply(std::size_t hexSize, WriteHex writeHex) {
  std::string reply;
  reply.reserve(kSuccessHead.size() + hexSize + 3);
  reply += kSuccessHead;
  reply += '"';
  writeHex(reply);
  reply += "\"}";
  return reply;
}

// The reply data enciphered: its bytes give four hex digits each.
std::string encipheredReply(std::string_view data, long long rand) {
  return hexReply(data.size() * 4, [&](std::string& out) { appendEncryptedReplyData(out, data, rand); });
}

// A member given as a string, or as a number by a lenient client; nullopt otherwise.
std::optional<std::string> memberText(const Json& request, const char* name) {
  const auto it = request.find(name);
  if (it == request.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return std::nullopt;
}

// The reply key comes from this number: 0..9999, as the client makes it.
std::optional<long long> randOf(const Json& request) {
  const auto text = memberText(request, "rand");
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  long long value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

int selectCountOf(const Json& request) {
  const auto params = request.find("param");
  if (params == request.end() || !params->is_array() || params->empty()) return kDefaultSelectCount;
  const Json& first = params->front();
  long long count = 0;
  if (first.is_number_integer()) {
    count = first.get<long long>();
  } else if (first.is_string()) {
    const std::string& text = first.get_ref<const std::string&>();
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
      return kDefaultSelectCount;
    }
    count = std::stoll(text);
  } else {
    return kDefaultSelectCount;
  }
  return static_cast<int>(std::clamp<long long>(count, 1, kMaxSelectCount));
}

// The first `count` draw lines as the JSON text of an inner object, itself the reply's data.
// The client cuts the draws out of the reply text by position, so "data" must be the inner
// object's last member.
std::string selectDrawReply(const DrawSnapshot& draws, std::size_t count) {
  const std::string countText = std::to_string(count);
  if (draws.drawLinesArePlain) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) size += draws.drawLines[i].size() + 6;
    // Lines that need no escaping are written as they are at both levels; only the quotes of
    // the inner object and the line breaks between the lines are escaped, twice.
    std::string reply;
    reply.reserve(kSuccessHead.size() + size + 40);
    reply += kSuccessHead;
    reply += R"("{\"count\":\")";
    reply += countText;
    reply += R"(\",\"data\":\")";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) reply += R"(\\r\\n)";
      reply += draws.drawLines[i];
    }
    reply += R"(\"}"})";
    return reply;
  }
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) lines += "\r\n";
    lines += draws.drawLines[i];
  }
  std::string inner = R"({"count":")" + countText + R"(","data":)";
  appendJsonString(inner, lines);
  inner += '}';
  return successReply(inner);
}

std::string shortened(std::string text) {
  constexpr std::size_t kShown = 40;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

}  // namespace

std::string errorReply(ReplyError code, std::string_view message) {
  std::string reply = R"({"errcode":")";
  reply += std::to_string(static_cast<int>(code));
  reply += R"(","msg":)";
  appendJsonString(reply, message);
  reply += R"(,"data":""})";
  return reply;
}

std::string escapePathSegment(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out;
}

ProtocolHandler::ProtocolHandler(const ServiceSettings& settings, const CallKeys& keys)
    : settings_(settings), keys_(keys) {
  if (!settings_.releasePath.empty()) {
    releaseUrlName_ = escapePathSegment(std::filesystem::path(settings_.releasePath).filename().string());
  }
}

std::string ProtocolHandler::handle(std::string_view body, const std::string& client, const std::string& host,
                                    const DrawSnapshot& draws, std::int64_t nowUnix) {
  constexpr std::string_view kField = "DATA=";
  if (body.substr(0, kField.size()) != kField) {
    return errorReply(ReplyError::kMalformed, "请求格式错误：缺少DATA参数");
  }
  const std::string_view value = body.substr(kField.size());
  if (value.substr(0, 8) == "GETRAND?") return handshake(client, nowUnix);
  return call(value, client, host, draws, nowUnix);
}

std::string ProtocolHandler::handshake(const std::string& client, std::int64_t nowUnix) {
  const CallKey key = keys_.keyOf(client, CallKeys::slotAt(nowUnix));
  return hexReply(key.text.size() * 2, [&](std::string& out) { appendEncipheredCallKey(out, key.view()); });
}

std::string ProtocolHandler::call(std::string_view hex, const std::string& client, const std::string& host,
                                  const DrawSnapshot& draws, std::int64_t nowUnix) {
  if (hex.empty() || !isHexText(hex)) return errorReply(ReplyError::kMalformed, "请求格式错误：DATA不是十六进制密文");

  // This minute's key, or the last minute's for a handshake made just before the minute turned;
  // the one that yields a JSON object is the call's.
  Json request;
  bool deciphered = false;
  bool found = false;
  const std::int64_t slot = CallKeys::slotAt(nowUnix);
  for (const std::int64_t candidate : {slot, slot - 1}) {
    // A wrong key stops the deciphering within its first bytes: no hex comes out.
    const auto plain = decryptRequest(hex, keys_.keyOf(client, candidate).schedule);
    if (!plain) continue;
    deciphered = true;
    Json parsed = Json::parse(urlUnescape(*plain), nullptr, false);
    if (parsed.is_object()) {
      request = std::move(parsed);
      found = true;
      break;
    }
  }
  if (!found) {
    return deciphered ? errorReply(ReplyError::kMalformed, "请求格式错误：请求内容不是有效的JSON")
                      : errorReply(ReplyError::kUnknownKey, "通信密钥无效或已过期，请重新连接");
  }

  const auto funname = memberText(request, "funname");
  if (!funname || funname->empty()) return errorReply(ReplyError::kMalformed, "请求格式错误：缺少funname");
  if (memberText(request, "appid") != settings_.appId) return errorReply(ReplyError::kWrongAppId, "应用编号错误");

  if (*funname == "init") {
    const auto rand = randOf(request);
    if (!rand) return errorReply(ReplyError::kMalformed, "请求格式错误：rand应为0至9999的整数");
    const std::string base = "http://" + host + "/";
    std::string config = R"({"drawurl":)";
    appendJsonString(config, base);
    config += R"(,"newphase":)";
    appendJsonString(config, base + "newphase");
    config += R"(,"advert1":)";
    appendJsonString(config, base + "trend");
    config += R"(,"advert2":"","version":)";
    appendJsonString(config, settings_.announcedVersion);
    config += R"(,"proupurl":)";
    appendJsonString(config, releaseUrlName_.empty() ? "" : base + "download/" + releaseUrlName_);
    config += R"(,"seo":)";
    appendJsonString(config, settings_.description);
    config += '}';
    return encipheredReply(config, *rand);
  }
  if (*funname == "newestdraw") {
    const auto rand = randOf(request);
    if (!rand) return errorReply(ReplyError::kMalformed, "请求格式错误：rand应为0至9999的整数");
    if (draws.recent.empty()) return errorReply(ReplyError::kNoDraws, "暂无开奖数据");
    std::string data = R"({"data":)";
    appendJsonString(data, draws.newestDrawText);
    data += '}';
    return encipheredReply(data, *rand);
  }
  if (*funname == "select_draw") {
    if (draws.recent.empty()) return errorReply(ReplyError::kNoDraws, "暂无开奖数据");
    const auto count = std::min<std::size_t>(selectCountOf(request), draws.drawLines.size());
    return selectDrawReply(draws, count);
  }
  return errorReply(ReplyError::kUnknownFunction, "未知的调用：" + shortened(*funname));
}

}  // namespace k3::drawd
