#pragma once
// The data service as the client meets it, in memory: it answers the key handshake, deciphers
// each call, records it and answers with the function's reply, its data enciphered under the
// call's random number.  Replies are UTF-8, as on the wire.  Tests script failures by queuing
// raw HTTP replies for the next handshakes or calls.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/protocol/Envelope.h"
#include "data/protocol/UrlEscape.h"
#include "platform/HttpClient.h"
#include "text/CivilDate.h"

namespace k3::test {

// One deciphered call, texts in UTF-8.
struct ServiceCall {
  std::string url;
  std::string requestText;  // the request JSON as the client serialized it
  nlohmann::ordered_json request;
  std::string funname;
  std::string rand;
  std::string appid;
  std::vector<std::string> params;
};

struct ServiceFunction {
  nlohmann::ordered_json errcode = "0";
  std::string msg;   // UTF-8
  std::string data;  // UTF-8; enciphered under the call's random number unless `plainData`
  bool plainData = false;
};

// Unix seconds as a Date header writes them: "Fri, 11 Dec 2026 08:00:00 GMT".
inline std::string httpDateOf(std::int64_t unix) {
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::int64_t days = unix / 86400, second = unix % 86400;
  const CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[days % 7], date.day,
                kMonths[date.month - 1], date.year, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                static_cast<int>(second % 60));
  return text;
}

class FakeDataService : public HttpClient {
 public:
  static constexpr const char* kInitUrl = "http://127.0.0.1:19200/appinit.php";
  static constexpr const char* kDrawUrl = "http://127.0.0.1:19200/draw.php";
  static constexpr const char* kNewIssueUrl = "http://127.0.0.1:19200/newphase.php";
  static constexpr const char* kNewestDraw =
      "20261211| |041| |2026-12-11 15:20:00| |2,5,6| |13| |20261211| |042| |2026-12-11 15:30:00";

  FakeDataService() {
    setInitData({{"drawurl", kDrawUrl},
                 {"newphase", kNewIssueUrl},
                 {"advert1", "http://127.0.0.1:19200/trend.html"},
                 {"advert2", "http://127.0.0.1:19200/news.html"},
                 {"version", "1.0.3"},
                 {"proupurl", "http://127.0.0.1:19200/k3plan-update.exe"},
                 {"seo", "快3计划"}});
    setNewestDraw(kNewestDraw);
    setRecentDraws(
        "20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6|+|13\r\n"
        "20261211|+|040|+|2026-12-11 15:10:00|+|1,1,4|+|6");
  }

  void setInitData(const nlohmann::ordered_json& data) { functions["init"] = {"0", "", data.dump(), false}; }
  void setNewestDraw(const std::string& text) {
    functions["newestdraw"] = {"0", "", nlohmann::ordered_json{{"data", text}}.dump(), false};
  }
  // The draws text goes into the reply as the JSON text of an inner object, its draws last.
  // Like the real service, a call gets the newest lines up to the count it asks for (50 when
  // it names none, at most kMostDrawsListed).
  void setRecentDraws(const std::string& draws) {
    recentDraws = draws;
    functions["select_draw"] = {"0", "", recentDrawsData(draws, kMostDrawsListed), true};
  }
  static constexpr int kMostDrawsListed = 200;
  void setError(const std::string& funname, const nlohmann::ordered_json& errcode, const std::string& msg) {
    if (funname == "select_draw") recentDraws.reset();
    functions[funname] = {errcode, msg, "", true};
  }

  static std::string replyText(const nlohmann::ordered_json& errcode, const std::string& msg, const std::string& data) {
    return nlohmann::ordered_json{{"errcode", errcode}, {"msg", msg}, {"data", data}}.dump();
  }
  static HttpReply ok(std::string body) { return HttpReply{true, 200, std::move(body), -1, ""}; }

  HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) override {
    return dated(answer(url, headers, body));
  }
  HttpReply get(const std::string& url) override {
    gets.push_back(url);
    if (duringExchange) duringExchange();
    if (down || url != kNewIssueUrl) return {};
    return dated(newestIssueReply);
  }
  HttpReply head(const std::string&) override { return {}; }

  int callCount(const std::string& funname) const {
    int count = 0;
    for (const ServiceCall& call : calls) count += call.funname == funname;
    return count;
  }

  struct Post {
    std::string url;
    HttpHeaders headers;
    std::string body;
  };

  std::string callKey = "k3Xq81";
  std::map<std::string, ServiceFunction> functions;
  std::optional<std::string> recentDraws;  // what "select_draw" lists, when set by setRecentDraws
  bool down = false;                       // nothing is exchanged at all
  std::set<std::string> unreachable;       // addresses where nothing answers
  std::deque<HttpReply> handshakeScript;   // answers of the next handshakes, in order
  std::deque<HttpReply> callScript;        // answers of the next calls, in order
  HttpReply newestIssueReply = ok("20261211041");
  std::function<void()> duringExchange;  // runs inside every exchange, as window events may
  // The Date header of every reply that has none of its own: the service's clock.
  std::function<std::string()> date;

  std::vector<Post> posts;
  int handshakes = 0;
  std::vector<ServiceCall> calls;
  std::vector<std::string> gets;

 private:
  HttpReply answer(const std::string& url, const HttpHeaders& headers, const std::string& body) {
    posts.push_back({url, headers, body});
    if (duringExchange) duringExchange();
    if (down || unreachable.count(url)) return {};
    if (body.rfind("DATA=GETRAND?", 0) == 0) {
      ++handshakes;
      if (!handshakeScript.empty()) return next(handshakeScript);
      return ok(replyText("0", "", encipherCallKey(callKey)));
    }
    const std::optional<ServiceCall> call = decipher(url, body);
    if (!call) return ok(replyText("2", "请求无法解密", ""));
    calls.push_back(*call);
    if (!callScript.empty()) return next(callScript);
    const auto found = functions.find(call->funname);
    if (found == functions.end()) return ok(replyText("3", "未知的函数", ""));
    const ServiceFunction& function = found->second;
    if (call->funname == "select_draw" && recentDraws) {
      return ok(replyText("0", "", recentDrawsData(*recentDraws, countAsked(*call))));
    }
    const std::string data = function.plainData || function.data.empty()
                                 ? function.data
                                 : encryptReplyData(function.data, std::strtoll(call->rand.c_str(), nullptr, 10));
    return ok(replyText(function.errcode, function.msg, data));
  }

  HttpReply dated(HttpReply reply) const {
    if (reply.exchanged && reply.date.empty() && date) reply.date = date();
    return reply;
  }
  static std::string recentDrawsData(const std::string& draws, int count) {
    std::size_t end = 0;
    int listed = 0;
    while (listed < count && end < draws.size()) {
      const std::size_t lineEnd = draws.find("\r\n", end);
      end = lineEnd == std::string::npos ? draws.size() : lineEnd + 2;
      ++listed;
    }
    std::string lines = draws.substr(0, end);
    if (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
    return nlohmann::ordered_json{{"count", std::to_string(listed)}, {"data", lines}}.dump();
  }
  static int countAsked(const ServiceCall& call) {
    constexpr int kDefaultCount = 50;
    if (call.params.empty()) return kDefaultCount;
    const std::string& text = call.params.front();
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
      return kDefaultCount;
    }
    return std::clamp(std::stoi(text), 1, kMostDrawsListed);
  }

  static HttpReply next(std::deque<HttpReply>& script) {
    HttpReply reply = script.front();
    script.pop_front();
    return reply;
  }

  std::optional<ServiceCall> decipher(const std::string& url, const std::string& body) const {
    if (body.rfind("DATA=", 0) != 0) return std::nullopt;
    const std::optional<std::string> escaped = decryptRequest(body.substr(5), callKey);
    if (!escaped) return std::nullopt;
    ServiceCall call;
    call.url = url;
    call.requestText = urlUnescape(*escaped);
    call.request = nlohmann::ordered_json::parse(call.requestText, nullptr, false);
    if (!call.request.is_object()) return std::nullopt;
    call.funname = call.request.value("funname", "");
    call.rand = call.request.value("rand", "");
    call.appid = call.request.value("appid", "");
    for (const auto& param : call.request.value("param", nlohmann::ordered_json::array())) {
      call.params.push_back(param.is_string() ? param.get<std::string>() : param.dump());
    }
    return call;
  }
};

}  // namespace k3::test
