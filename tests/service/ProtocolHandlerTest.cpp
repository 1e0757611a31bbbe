/*
 * Tests ProtocolHandler from the outside by sending request bodies through handle() and comparing
 * the reply text. handle() is given a client address, a host, a draw snapshot and the clock. Every
 * call needs a handshake first. handshake() sends the GETRAND body, takes the hex key from the
 * reply and deciphers it the way the client does, and call() wraps a JSON request in that key with
 * callBody. The fixture holds one CallKeys secret, settings with a release path, a snapshot of 60
 * draws and a fixed clock. Tests reassign draws_ or now_ before they call. The last tests check
 * slotAt rounding, HMAC vectors and path escaping.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "data/DrawFormats.h"
#include "data/protocol/Envelope.h"
#include "service/draws/IssueSchedule.h"
#include "service/protocol/ProtocolHandler.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using test::callBody;
using test::makeDraw;

constexpr const char* kHost = "127.0.0.1:19200";

// Draws back from 20261211-082, newest first, with dice that differ from one to the next.
std::vector<Draw> history(int count) {
  std::vector<Draw> draws;
  IssueSlot slot{{2026, 12, 11}, 82};
  // slot steps back with previousSlot after each push, so index 0 is issue 082 and the older
  // issues follow.
  for (int i = 0; i < count; ++i, slot = previousSlot(slot)) {
    // i % 6 changes fastest, so neighbouring draws differ. i=0 gives 1,1,1, i=1 gives 2,1,1, i=2
    // gives 3,1,1 and i=6 gives 1,2,1, which is where the sums 3, 4, 5 in the select_draw replies
    // come from.
    draws.push_back(makeDraw(prefixOf(slot), slot.issue, {1 + i % 6, 1 + (i / 6) % 6, 1 + (i / 36) % 6}));
  }
  return draws;
}

class ProtocolHandlerTest : public ::testing::Test {
 protected:
  std::string handle(const std::string& body, const std::string& client = "10.0.0.1") {
    // Each request reads the fixture's current draws_ and now_, so reassigning them changes every
    // later handle, handshake and call.
    return handler_.handle(body, client, kHost, *draws_, now_);
  }
  // The key of a handshake, deciphered as the client does.
  std::string handshake(const std::string& client = "10.0.0.1") {
    const std::string reply = handle("DATA=GETRAND?1765438123", client);
    std::smatch match;
    // The reply must be exactly the success envelope with an upper-case hex data member. On a
    // mismatch the test records a failure and the key becomes "", so the later call fails with a
    // key error instead of reading an empty match.
    EXPECT_TRUE(std::regex_match(reply, match, std::regex(R"re(\{"errcode":"0","msg":"","data":"([0-9A-F]+)"\})re")))
        << reply;
    return match.empty() ? "" : decipherCallKey(match[1].str());
  }
  std::string call(const std::string& request, const std::string& client = "10.0.0.1") {
    // A fresh handshake runs at now_ before each call, so the key is always the one for the
    // current minute. Tests that need an older key build callBody themselves.
    return handle(callBody(request, handshake(client)), client);
  }
  // The "data" member of a success reply.
  static std::string dataOf(const std::string& reply) {
    const std::string head = R"({"errcode":"0","msg":"","data":")";
    EXPECT_EQ(reply.substr(0, head.size()), head) << reply;
    // Cuts off the envelope head and the closing two characters `"}`. For example,
    // `{"errcode":"0","msg":"","data":"AB"}` gives AB.
    return reply.substr(head.size(), reply.size() - head.size() - 2);
  }

  ServiceSettings settings_ = [] {
    ServiceSettings settings;
    // A file name with non-ASCII characters and a space makes init's proupurl show percent
    // escaping.
    settings.releasePath = "/srv/k3/更新 v1.5.exe";
    return settings;
  }();
  CallKeys keys_{"the server secret of these tests"};
  ProtocolHandler handler_{settings_, keys_};
  // The next draw is scheduled after the newest stored one, which is why newestdraw ends with
  // 20261212, 001 and 08:40.
  std::shared_ptr<const DrawSnapshot> draws_ = makeSnapshot(history(60), scheduledNextAfter(history(1).front()));
  std::int64_t now_ = 1765438123;  // 20 s into its minute
};

TEST_F(ProtocolHandlerTest, HandshakeKeyDependsOnSecretClientAndMinute) {
  const std::string key = handshake();
  EXPECT_TRUE(std::regex_match(key, std::regex("[A-Za-z0-9]{16}"))) << key;
  EXPECT_EQ(handshake(), key);            // the same minute: the same key
  EXPECT_NE(handshake("10.0.0.2"), key);  // another client
  // An address that extends another by one character must still get its own key.
  EXPECT_NE(handshake("10.0.0.12"), handshake("10.0.0.1"));
  now_ += 60;
  EXPECT_NE(handshake(), key);  // the next minute
  CallKeys other("another server's secret");
  // now_ - 60 is back in the handshake's minute. The key is reproduced from the secret, the client
  // and that minute's slot alone, and a different secret gives a different key.
  EXPECT_NE(other.keyFor("10.0.0.1", CallKeys::slotAt(now_ - 60)), key);
  EXPECT_EQ(CallKeys("the server secret of these tests").keyFor("10.0.0.1", CallKeys::slotAt(now_ - 60)), key);
}

TEST_F(ProtocolHandlerTest, InitAnswersTheConfigurationEnciphered) {
  // Members in another order than the client's, and numbers where it sends strings.
  const std::string reply = call(R"({"param":[],"appid":1401,"funname":"init","rand":"9999"})");
  EXPECT_EQ(decryptReplyData(dataOf(reply), 9999),
            R"({"drawurl":"http://127.0.0.1:19200/","newphase":"http://127.0.0.1:19200/newphase",)"
            R"("advert1":"http://127.0.0.1:19200/trend","advert2":"","version":"1.46",)"
            R"("proupurl":"http://127.0.0.1:19200/download/%E6%9B%B4%E6%96%B0%20v1.5.exe",)"
            R"("seo":"江苏快3开奖数据服务：每日82期，08:40至22:10每10分钟开奖一次"})");
}

TEST_F(ProtocolHandlerTest, InitWorksBeforeAnyDrawAndWithoutARelease) {
  ServiceSettings settings;
  settings.announcedVersion = "1.5";
  ProtocolHandler handler(settings, keys_);
  const auto empty = makeSnapshot({}, std::nullopt);
  const std::string key = handshake();
  // The key comes from the fixture's handler, and this handler shares keys_, so it accepts that
  // key. With no releasePath set, proupurl is empty, and drawurl follows the host passed here.
  const std::string reply = handler.handle(callBody(R"({"rand":"0","funname":"init","appid":"1401","param":[]})", key),
                                           "10.0.0.1", "example.org", *empty, now_);
  const std::string config = decryptReplyData(dataOf(reply), 0);
  EXPECT_NE(config.find(R"("drawurl":"http://example.org/")"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("version":"1.5","proupurl":"",)"), std::string::npos) << config;
}

TEST_F(ProtocolHandlerTest, NewestDrawGivesTheEightItems) {
  const std::string reply = call(R"({"rand":"1234","funname":"newestdraw","appid":"1401","param":[]})");
  // The items are joined by "| |": issue prefix, issue, draw time, dice, sum, next prefix, next
  // issue and next time. Here the sum is 1+1+1=3.
  EXPECT_EQ(decryptReplyData(dataOf(reply), 1234),
            R"({"data":"20261211| |082| |2026-12-11 22:10:00| |1,1,1| |3| |20261212| |001| |2026-12-12 08:40:00"})");
}

TEST_F(ProtocolHandlerTest, SelectDrawRepliesInTheExactTextTheClientCuts) {
  const std::string reply = call(R"({"rand":"5","funname":"select_draw","appid":"1401","param":["3"]})");
  // select_draw's data is not enciphered. It is a JSON string holding count and data, and the
  // lines inside are joined by an escaped \r\n that the outer escaping doubles.
  EXPECT_EQ(reply, R"({"errcode":"0","msg":"","data":"{\"count\":\"3\",\"data\":\")"
                   R"(20261211|+|082|+|2026-12-11 22:10:00|+|1,1,1|+|3\\r\\n)"
                   R"(20261211|+|081|+|2026-12-11 22:00:00|+|2,1,1|+|4\\r\\n)"
                   R"(20261211|+|080|+|2026-12-11 21:50:00|+|3,1,1|+|5\"}"})");

  // The client's cut: from the first `data\` plus 9 to before the `\` of the last `"}"`.
  const std::size_t a = reply.find("data\\"), b = reply.rfind("\"}\"");
  ASSERT_NE(a, std::string::npos);
  std::string draws = reply.substr(a + 9, b - (a + 9) - 1);
  // Each 6-character doubly escaped sequence becomes a real CR LF.
  for (std::size_t at; (at = draws.find("\\\\r\\\\n")) != std::string::npos;) draws.replace(at, 6, "\r\n");
  EXPECT_EQ(draws,
            "20261211|+|082|+|2026-12-11 22:10:00|+|1,1,1|+|3\r\n"
            "20261211|+|081|+|2026-12-11 22:00:00|+|2,1,1|+|4\r\n"
            "20261211|+|080|+|2026-12-11 21:50:00|+|3,1,1|+|5");

  // And the desktop program's own reader gets the table back.
  DrawTable table;
  ASSERT_TRUE(buildDrawTable(extractRecentDrawsText(reply), table));
  // Table rows count from 1, newest first.
  EXPECT_EQ(drawRecordFromRow(table, 1), (DrawRecord{"20261211", "082", "2026-12-11 22:10:00", "1,1,1", 3}));
  EXPECT_EQ(drawRecordFromRow(table, 3), (DrawRecord{"20261211", "080", "2026-12-11 21:50:00", "3,1,1", 5}));
}

TEST_F(ProtocolHandlerTest, SelectDrawEscapesDrawLinesThatNeedIt) {
  // A stored time with a quote, a backslash and a tab: escaped once in the inner object and
  // again in the reply, as a JSON library writes them.
  std::vector<Draw> draws = history(3);
  draws[1].drawTime = "2026-12-11 \"22:00\" \\ 开\t";
  draws_ = makeSnapshot(draws, std::nullopt);
  // A line that needs escaping clears drawLinesArePlain.
  ASSERT_FALSE(draws_->drawLinesArePlain);
  const std::string lines = draws_->drawLines[0] + "\r\n" + draws_->drawLines[1] + "\r\n" + draws_->drawLines[2];
  const nlohmann::ordered_json inner = {{"count", "3"}, {"data", lines}};
  const nlohmann::ordered_json reply = {{"errcode", "0"}, {"msg", ""}, {"data", inner.dump()}};
  // The expected reply is built by escaping twice with nlohmann ordered_json, so the handler's
  // bytes must equal what that library writes.
  EXPECT_EQ(call(R"({"rand":"1","funname":"select_draw","appid":"1401","param":["3"]})"), reply.dump());
}

TEST_F(ProtocolHandlerTest, SelectDrawClampsTheCount) {
  // 210 stored draws is more than the 200 cap, so the clamp limits the count, not the store.
  draws_ = makeSnapshot(history(210), std::nullopt);
  struct Case {
    const char* param;
    const char* count;
  } cases[] = {
      {R"(["50"])", "50"},          {R"(["1"])", "1"},   {R"(["0"])", "1"}, {R"(["1000"])", "200"}, {R"([])", "50"},
      {R"(["abc"])", "50"},         {R"(["-5"])", "50"}, {R"([7])", "7"},   {R"("x")", "50"},       {R"([null])", "50"},
      {R"(["99999999999"])", "50"},
  };
  // Counts are clamped to 1..200 ("0" gives 1 and "1000" gives 200), and a bare number 7 is
  // accepted. An empty list, text, a negative, a non-array, null or an overflowing value falls
  // back to 50.
  for (const auto& c : cases) {
    const std::string reply =
        call(std::string(R"({"rand":"1","funname":"select_draw","appid":"1401","param":)") + c.param + "}");
    EXPECT_NE(reply.find(std::string(R"({\"count\":\")") + c.count + "\\\""), std::string::npos) << c.param;
    DrawTable table;
    ASSERT_TRUE(buildDrawTable(extractRecentDrawsText(reply), table)) << c.param;
    EXPECT_EQ(table.rows(), std::stoi(c.count)) << c.param;
  }
  // Fewer stored than asked: all there are.
  draws_ = makeSnapshot(history(30), std::nullopt);
  // With 30 stored and 50 asked for, the count becomes 30.
  EXPECT_NE(call(R"({"rand":"1","funname":"select_draw","appid":"1401","param":["50"]})").find(R"(\"count\":\"30\")"),
            std::string::npos);
}

TEST_F(ProtocolHandlerTest, EveryBadRequestGetsAClearError) {
  auto error = [](int code, const std::string& msg) {
    // Error replies are not enciphered and always carry an empty data member.
    return R"({"errcode":")" + std::to_string(code) + R"(","msg":")" + msg + R"(","data":""})";
  };
  const std::string missingData = error(1, "请求格式错误：缺少DATA参数");
  const std::string badHex = error(1, "请求格式错误：DATA不是十六进制密文");
  const std::string notJson = error(1, "请求格式错误：请求内容不是有效的JSON");
  const std::string unknownKey = error(4, "通信密钥无效或已过期，请重新连接");
  const std::string badRand = error(1, "请求格式错误：rand应为0至9999的整数");
  struct Case {
    std::string body;
    std::string reply;
  } raw[] = {
      {"", missingData},
      {"data=GETRAND?1", missingData},
      {"DATA", missingData},
      {"DATA=", badHex},
      {"DATA=XYZW", badHex},
      {"DATA=ABC", badHex},
      {"DATA=00AB%20", badHex},
      {"DATA=" + encryptRequest("{}", "nobody's key"), unknownKey},  // no handshake from this client
  };
  // A lower-case "data" key or a missing '=' counts as a missing DATA. An empty value, non-hex
  // characters, odd length or a %20 that is not decoded counts as bad hex. A valid cipher under a
  // key no handshake produced gives errcode 4.
  for (const auto& c : raw) EXPECT_EQ(handle(c.body), c.reply) << c.body;

  struct Call {
    std::string request;
    std::string reply;
  } calls[] = {
      {"not json", notJson},
      {R"(["init"])", notJson},
      {R"({"rand":"1","funname":"init","appid":"1401")", notJson},
      {R"({"rand":"1","appid":"1401","param":[]})", error(1, "请求格式错误：缺少funname")},
      {R"({"rand":"1","funname":["init"],"appid":"1401"})", error(1, "请求格式错误：缺少funname")},
      {R"({"rand":"1","funname":"init","appid":"1402","param":[]})", error(3, "应用编号错误")},
      {R"({"rand":"1","funname":"init","param":[]})", error(3, "应用编号错误")},
      {R"({"rand":"1","funname":"lottery","appid":"1401","param":[]})", error(2, "未知的调用：lottery")},
      {R"({"funname":"init","appid":"1401","param":[]})", badRand},
      {R"({"rand":"10000","funname":"init","appid":"1401","param":[]})", badRand},
      {R"({"rand":"-1","funname":"newestdraw","appid":"1401","param":[]})", badRand},
      {R"({"rand":"1.5","funname":"newestdraw","appid":"1401","param":[]})", badRand},
  };
  // These calls pass a valid handshake. A funname that is not a string counts as missing. A
  // missing or wrong appid gives 3, an unknown name is echoed with errcode 2, and rand must be an
  // integer string from 0 to 9999.
  for (const auto& c : calls) EXPECT_EQ(call(c.request), c.reply) << c.request;
}

TEST_F(ProtocolHandlerTest, NoDrawsYetIsReportedAsSuch) {
  draws_ = makeSnapshot({}, std::nullopt);
  const std::string noDraws = R"({"errcode":"5","msg":"暂无开奖数据","data":""})";
  // Both draw calls give errcode 5 on an empty snapshot, while init still answers as tested above.
  EXPECT_EQ(call(R"({"rand":"1","funname":"newestdraw","appid":"1401","param":[]})"), noDraws);
  EXPECT_EQ(call(R"({"rand":"1","funname":"select_draw","appid":"1401","param":["50"]})"), noDraws);
}

TEST_F(ProtocolHandlerTest, KeysHoldForTheirMinuteAndTheNextThenExpire) {
  const std::string request = R"({"rand":"1","funname":"newestdraw","appid":"1401","param":[]})";
  const std::string unknownKey = R"({"errcode":"4","msg":"通信密钥无效或已过期，请重新连接","data":""})";
  const std::string ok = R"({"errcode":"0")";
  now_ = 1765438139;  // the last second of its minute
  // The handshake happens in slot S, the minute ending at 1765438139.
  const std::string key = handshake("10.0.0.1");
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.2"), unknownKey);  // another client's key
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.1").substr(0, 14), ok);
  now_ += 1;  // the minute turned between handshake and call
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.1").substr(0, 14), ok);
  now_ += 59;
  // 1765438199 is still slot S+1.
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.1").substr(0, 14), ok);
  now_ += 1;  // two minutes on
  // 1765438200 is slot S+2, so the key is refused. A key is good only in its own minute and the
  // next one.
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.1"), unknownKey);
  now_ -= 600;  // a clock set back does not revive it either
  EXPECT_EQ(handle(callBody(request, key), "10.0.0.1"), unknownKey);
}

TEST_F(ProtocolHandlerTest, ClientsBehindOneAddressShareTheMinutesKey) {
  // Three programs on one machine shake hands before any of them calls.
  const std::string a = handshake(), b = handshake(), c = handshake();
  // Three handshakes from one address in one minute get one key, so using the keys out of order
  // still works, and each reply deciphers under its own rand.
  for (const auto& [key, rand] : {std::pair{b, 11}, std::pair{a, 22}, std::pair{c, 33}}) {
    const std::string reply = handle(callBody(
        R"({"rand":")" + std::to_string(rand) + R"(","funname":"newestdraw","appid":"1401","param":[]})", key));
    EXPECT_EQ(decryptReplyData(dataOf(reply), rand).substr(0, 18), R"({"data":"20261211|)");
  }
}

TEST_F(ProtocolHandlerTest, InstancesWithOneSecretAcceptEachOthersHandshakes) {
  CallKeys sameSecret("the server secret of these tests"), otherSecret("a secret of its own, not shared");
  ProtocolHandler second(settings_, sameSecret), stranger(settings_, otherSecret);
  const std::string body = callBody(R"({"rand":"7","funname":"newestdraw","appid":"1401","param":[]})", handshake());
  // Acceptance rests only on the shared secret and the minute, not on state inside one handler.
  // Half a minute later the key is still within its window.
  EXPECT_EQ(second.handle(body, "10.0.0.1", kHost, *draws_, now_ + 30).substr(0, 14), R"({"errcode":"0")");
  EXPECT_EQ(stranger.handle(body, "10.0.0.1", kHost, *draws_, now_).substr(0, 14), R"({"errcode":"4")");
}

TEST(CallKeys, SlotsAreWholeMinutesAlsoBefore1970) {
  // slotAt floors toward negative infinity. For example, -1 gives -1 and -61 gives -2, where
  // truncating division would give 0 and -1.
  EXPECT_EQ(CallKeys::slotAt(0), 0);
  EXPECT_EQ(CallKeys::slotAt(59), 0);
  EXPECT_EQ(CallKeys::slotAt(60), 1);
  EXPECT_EQ(CallKeys::slotAt(-1), -1);
  EXPECT_EQ(CallKeys::slotAt(-60), -1);
  EXPECT_EQ(CallKeys::slotAt(-61), -2);
}

TEST(CallKeys, HmacMatchesTheStandardsTestVectors) {
  // RFC 4231, test cases 1 and 2.
  auto hex = [](const std::string& bytes) {
    std::string out;
    // Writes the high nibble first, then the low one, in lower-case hex.
    for (unsigned char c : bytes) out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
  };
  EXPECT_EQ(hex(hmacSha256(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(hex(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(PathSegment, EscapesAllButUnreservedBytes) {
  // Letters, digits and - . _ ~ pass through unchanged. Every other byte, including '/', '%' and
  // each UTF-8 byte, becomes % followed by two upper-case hex digits.
  EXPECT_EQ(escapePathSegment("k3plan-1.5_new~.exe"), "k3plan-1.5_new~.exe");
  EXPECT_EQ(escapePathSegment("a b/c?%"), "a%20b%2Fc%3F%25");
  EXPECT_EQ(escapePathSegment("更新"), "%E6%9B%B4%E6%96%B0");
}

}  // namespace
}  // namespace k3::drawd
