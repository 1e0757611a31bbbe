// The replies of a table of calls, byte for byte, against replies kept in a file: the cipher,
// the hex and the JSON writing of the call path may be rewritten for speed, never the bytes
// a client gets.  K3_WRITE_GOLDEN=1 writes the file anew (only when the replies are meant to
// change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "service/draws/IssueSchedule.h"
#include "service/protocol/ProtocolHandler.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using test::callBody;
using test::makeDraw;

// The path is built from K3_SOURCE_DIR, so K3_WRITE_GOLDEN rewrites that file where it lies.
const std::string kGoldenFile = std::string(K3_SOURCE_DIR) + "/tests/service/protocol-replies.golden";
// At kNow a key from one minute earlier is still inside the two-minute window that
// ProtocolHandlerTest checks.
constexpr std::int64_t kNow = 1765438139;  // the last second of its minute
constexpr const char* kHost = "127.0.0.1:19200";

// 120 draws are enough for the "select_draw 200 of 120" row to be limited by the store.
std::vector<Draw> history(int count) {
  std::vector<Draw> draws;
  IssueSlot slot{{2026, 12, 11}, 82};
  for (int i = 0; i < count; ++i, slot = previousSlot(slot)) {
    draws.push_back(makeDraw(prefixOf(slot), slot.issue, {1 + i % 6, 1 + (i / 6) % 6, 1 + (i / 36) % 6}));
  }
  return draws;
}

// calls() fills these members by position, so their order must stay name, request, client, raw,
// keySlotOffset, noDraws.
struct Call {
  std::string name;
  std::string request;  // the JSON of a call, or a raw body when `raw`
  std::string client = "10.0.0.1";
  bool raw = false;
  std::int64_t keySlotOffset = 0;  // the call made with the key of this many minutes before now
  bool noDraws = false;
};

std::string request(const std::string& funname, const std::string& rand, const std::string& param) {
  // param is spliced in raw between the brackets, so "" gives an empty list and "7" gives a bare
  // number.
  return R"({"rand":")" + rand + R"(","funname":")" + funname + R"(","appid":"1401","param":[)" + param + "]}";
}

std::vector<Call> calls() {
  // Doubled, this gives a 60-character name, which exercises cutting long names in the error
  // message.
  const std::string longName(30, 'x');
  return {
      {"handshake", "DATA=GETRAND?1765438123", "10.0.0.1", true},
      {"handshake of another client", "DATA=GETRAND?1", "192.168.100.200", true},
      {"handshake of an IPv6 client", "DATA=GETRAND?1", "2001:db8::1", true},
      {"init", request("init", "0", "")},
      {"init, rand 9999", request("init", "9999", "")},
      {"init, numbers for strings", R"({"param":[],"appid":1401,"funname":"init","rand":4321})"},
      {"newestdraw", request("newestdraw", "1234", "")},
      {"newestdraw, last minute's key", request("newestdraw", "77", ""), "10.0.0.1", false, 1},
      {"newestdraw, no draws", request("newestdraw", "5", ""), "10.0.0.1", false, 0, true},
      {"select_draw 50", request("select_draw", "4321", R"("50")")},
      {"select_draw 1", request("select_draw", "1", R"("1")")},
      {"select_draw 200 of 120", request("select_draw", "1", R"("200")")},
      {"select_draw 0", request("select_draw", "1", R"("0")")},
      {"select_draw as a number", request("select_draw", "1", "7")},
      {"select_draw, bad count", request("select_draw", "1", R"("abc")")},
      {"select_draw, no count", request("select_draw", "1", "")},
      {"select_draw, no draws", request("select_draw", "1", R"("50")"), "10.0.0.1", false, 0, true},
      {"unknown function", request("lottery", "1", "")},
      {"unknown function, long Chinese name cut inside a character",
       request("开奖号码查询开奖号码查询开奖号码查询", "1", "")},
      {"unknown function, control characters", request(R"(a\u0001\b\f\n\r\t\"\\\u007f\u2028z)", "1", "")},
      {"unknown function, long name", request(longName + longName, "1", "")},
      {"wrong appid", R"({"rand":"1","funname":"init","appid":"1402","param":[]})"},
      {"no funname", R"({"rand":"1","appid":"1401","param":[]})"},
      {"bad rand", request("newestdraw", "10000", "")},
      {"not JSON", "not json"},
      {"not an object", R"(["init"])"},
      {"no DATA", "", "10.0.0.1", true},
      {"bad hex", "DATA=XYZW", "10.0.0.1", true},
      {"odd hex", "DATA=ABC", "10.0.0.1", true},
      {"lower-case hex under no key", "DATA=00ab", "10.0.0.1", true},
      {"no handshake", "DATA=" + encryptRequest("{}", "nobody's key"), "10.0.0.1", true},
  };
}

// Every call's name and reply, one pair of lines each.
std::string replies() {
  ServiceSettings settings;
  settings.releasePath = "/srv/k3/更新 v1.5.exe";
  // The quote, backslash and tab make the description need escaping in init's configuration.
  settings.description = "江苏快3 \"开奖\" \\ 数据\t服务";
  // Keys come straight from keyFor rather than from a handshake, so no call depends on the
  // handshake rows before it.
  const CallKeys keys("the server secret of these tests");
  ProtocolHandler handler(settings, keys);
  const auto draws = makeSnapshot(history(120), scheduledNextAfter(history(1).front()));
  const auto none = makeSnapshot({}, std::nullopt);
  std::string out;
  for (const Call& call : calls()) {
    std::string body = call.request;
    if (!call.raw) body = callBody(call.request, keys.keyFor(call.client, CallKeys::slotAt(kNow) - call.keySlotOffset));
    // Each call adds its name line and then its reply line. The comparison below pairs lines, so a
    // reply that contained a newline would shift every later pair.
    out += call.name + "\n" + handler.handle(body, call.client, kHost, call.noDraws ? *none : *draws, kNow) + "\n";
  }
  return out;
}

TEST(ProtocolReplies, EveryByteAsKept) {
  const std::string now = replies();
  // Only the variable's presence is checked, not its value.
  if (std::getenv("K3_WRITE_GOLDEN")) {
    // Binary mode keeps the bytes from any newline translation.
    std::ofstream(kGoldenFile, std::ios::binary) << now;
    GTEST_SKIP() << "wrote " << kGoldenFile;
  }
  std::ifstream file(kGoldenFile, std::ios::binary);
  ASSERT_TRUE(file) << kGoldenFile;
  std::stringstream kept;
  kept << file.rdbuf();
  std::istringstream keptLines(kept.str()), nowLines(now);
  std::string keptLine, nowLine;
  // The kept file drives the loop and each line is reported by its number. Afterwards the check
  // makes sure nothing extra was produced.
  for (int line = 1; std::getline(keptLines, keptLine); ++line) {
    ASSERT_TRUE(std::getline(nowLines, nowLine)) << "reply " << line << " missing";
    EXPECT_EQ(nowLine, keptLine) << "line " << line;
  }
  EXPECT_FALSE(std::getline(nowLines, nowLine)) << "more replies than kept: " << nowLine;
}

}  // namespace
}  // namespace k3::drawd
