// Writes the seeds of service_request_fuzz that carry calls: each call as the desktop program
// makes it, enciphered under the fuzz target's own call key, by each way into the target
// (request text, POST body, a connection's bytes), with the sample draws and without.  Seeds
// recorded from a real service are enciphered under that run's secret and stop at "unknown key";
// these reach the call handlers, and their mutations the handlers' checks.
//   service_request_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/protocol/Envelope.h"
#include "data/protocol/UrlEscape.h"
#include "fuzz/ServiceRequestFixture.h"

namespace {

using namespace k3::drawd::fuzz;
using k3::drawd::CallKeys;

struct Call {
  const char* name;
  const char* json;
};

// The calls the program makes, then the mistakes each check of a call refuses.
constexpr Call kCalls[] = {
    {"init", R"({"rand":"4321","funname":"init","appid":"1401","param":[]})"},
    {"newestdraw", R"({"rand":"77","funname":"newestdraw","appid":"1401","param":[]})"},
    {"select-draw-50", R"({"rand":"1","funname":"select_draw","appid":"1401","param":["50"]})"},
    {"select-draw-number", R"({"rand":"9999","funname":"select_draw","appid":1401,"param":[300]})"},
    {"select-draw-no-param", R"({"rand":0,"funname":"select_draw","appid":"1401"})"},
    {"select-draw-bad-count", R"({"rand":"1","funname":"select_draw","appid":"1401","param":["5x"]})"},
    {"select-draw-odd-param", R"({"rand":"1","funname":"select_draw","appid":"1401","param":[true]})"},
    {"select-draw-param-object", R"({"rand":"1","funname":"select_draw","appid":"1401","param":{"count":"5"}})"},
    {"wrong-appid", R"({"rand":"5","funname":"init","appid":"1400","param":[]})"},
    {"unknown-call", R"({"rand":"5","funname":"draws","appid":"1401","param":["1"]})"},
    {"long-unknown-call", R"({"rand":"5","funname":"select_draws_of_the_whole_year_by_day_and_issue","appid":"1401"})"},
    {"init-bad-rand", R"({"rand":"7a","funname":"init","appid":"1401","param":[]})"},
    {"newestdraw-long-rand", R"({"rand":"12345","funname":"newestdraw","appid":"1401","param":[]})"},
    {"newestdraw-no-rand", R"({"funname":"newestdraw","appid":"1401","param":[]})"},
    {"no-funname", R"({"rand":"5","appid":"1401","param":[]})"},
    {"empty-funname", R"({"rand":"5","funname":"","appid":"1401","param":[]})"},
    {"not-an-object", R"(["init","1401"])"},
};

bool save(const std::string& folder, const std::string& name, std::uint8_t first, const std::string& bytes) {
  std::ofstream file(folder + "/" + name, std::ios::binary);
  file.put(static_cast<char>(first));
  file << bytes;
  return static_cast<bool>(file);
}

std::string post(const std::string& path, const std::string& body) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: 127.0.0.1:19200\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: service_request_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string key = targetCallKey();
  const std::string handshake = "DATA=GETRAND?" + std::to_string(kNow);
  bool ok = true;
  std::string session = post("/", handshake);  // one kept-alive connection with every call
  for (const Call& call : kCalls) {
    // The program escapes the request text before it enciphers it.
    const std::string text = k3::urlEscape(call.json);
    const std::string body = "DATA=" + k3::encryptRequest(text, key);
    const std::string name = std::string("call-") + call.name;
    for (const bool withDraws : {true, false}) {
      const std::string suffix = withDraws ? "" : "-no-draws";
      ok = save(folder, name + "-text" + suffix, firstByte(kRequestText, withDraws), text) && ok;
      ok = save(folder, name + "-body" + suffix, firstByte(kPostBody, withDraws), body) && ok;
    }
    ok = save(folder, name + "-plain-text", firstByte(kRequestText, true), call.json) && ok;
    session += post(call.name == std::string("init") ? "/appinit.php" : "/", body);
  }
  // A handshake made just before the minute turned: the call comes under the last minute's key.
  const std::string lastMinuteKey = CallKeys(kKeySecret).keyFor(kClientAddress, CallKeys::slotAt(kNow) - 1);
  ok = save(folder, "call-newestdraw-body-last-minute", firstByte(kPostBody, true),
            "DATA=" + k3::encryptRequest(k3::urlEscape(kCalls[1].json), lastMinuteKey)) &&
       ok;
  ok = save(folder, "call-session", firstByte(kConnectionBytes, true), session) && ok;
  ok = save(folder, "call-session-no-draws", firstByte(kConnectionBytes, false), session) && ok;
  if (!ok) {
    std::fprintf(stderr, "service_request_seeds: cannot write the seeds in %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
