/*
 * Tests DataServiceTransport over FakeDataService and a fixed FakeClock: each call posts a
 * handshake and then the enciphered request to the configured address, both with one fixed header
 * set. The random number under which a request is sent comes from the clock through makeRand.
 * Parameters are cut at the first empty text and at five, and arrive at the service as UTF-8.
 * Every failure, from no response to undecipherable data, ends as a reply holding an error code, a
 * message and an empty data string, and call returns false for these as for a service refusal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/protocol/Envelope.h"
#include "data/service/DataServiceTransport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using test::FakeDataService;
using Texts = std::vector<std::string>;

class TransportTest : public ::testing::Test {
 protected:
  // Configured before each test; without configure nothing is posted, as
  // WithoutAnAddressNothingIsExchanged shows.
  void SetUp() override { transport.configure(FakeDataService::kDrawUrl, 1001); }

  FakeDataService service;
  test::FakeClock clock;  // local 2026-12-11 15:10:00, 123456 ms since start
  DataServiceTransport transport{service, clock};
  ReplyDocument reply;
};

TEST_F(TransportTest, CallPostsHandshakeThenEncipheredRequestWithTheServiceHeaders) {
  ASSERT_TRUE(transport.call(reply, "newestdraw"));
  EXPECT_EQ(reply.getMemberText("data"), FakeDataService::kNewestDraw);

  ASSERT_EQ(service.posts.size(), 2u);
  // The handshake asks for a key, sending the clock's seconds since 1970.
  EXPECT_EQ(service.posts[0].body, "DATA=GETRAND?1796973000");
  const HttpHeaders headers = {
      {"Accept", "*/*"},
      {"Accept-Language", "zh-CN"},
      {"User-Agent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Accept-Encoding", "deflate"},
      {"Connection", "Keep-Alive"},
      {"Cache-Control", "no-cache"},
  };
  for (const auto& post : service.posts) {
    EXPECT_EQ(post.url, FakeDataService::kDrawUrl);
    // Handshake and request go to the same address with the same headers.
    EXPECT_EQ(post.headers, headers);
  }
  // The fake decodes the request text: rand, appid and funname are strings and param is an array.
  ASSERT_EQ(service.calls.size(), 1u);
  // 123456 ms + 1796973000 s = 1797096456: the random number is its last four digits.
  EXPECT_EQ(service.calls[0].requestText, R"({"rand":"6456","funname":"newestdraw","appid":"1001","param":[]})");
}

TEST_F(TransportTest, EveryCallHasItsOwnHandshakeAndRequest) {
  ASSERT_TRUE(transport.call(reply, "select_draw", {"50"}, true));
  ASSERT_TRUE(transport.call(reply, "newestdraw"));
  // No key is reused: two calls make two handshakes.
  EXPECT_EQ(service.handshakes, 2);
  ASSERT_EQ(service.calls.size(), 2u);
  EXPECT_EQ(service.calls[0].params, Texts{"50"});
  EXPECT_EQ(service.calls[1].params, Texts{});
}

// makeRand is (milliseconds since start + seconds since 1970) mod 10000 with the sign dropped:
// 7042 + 1796973000 = 1796980042 gives 42, and 0 + -28800 gives 8800.
TEST_F(TransportTest, RandomNumberIsTheLastFourDigitsOfMillisecondsPlusLocalTime) {
  struct Case {
    std::uint64_t milliseconds;
    std::int64_t unix;
    int rand;
  } cases[] = {
      {123456, 1796973000, 6456},
      {7042, 1796973000, 42},  // "0042": no leading zeros
      {0, 1796973000, 3000},
      {0, -28800, 8800},  // local midnight of 1 January 1970: the sum is negative
  };
  for (const auto& c : cases) {
    clock.milliseconds = c.milliseconds;
    clock.unix = c.unix;
    EXPECT_EQ(transport.makeRand(), c.rand) << c.milliseconds << " " << c.unix;
  }
}

TEST_F(TransportTest, ParametersEndAtTheFirstEmptyTextAndAreAtMostFive) {
  struct Case {
    std::function<bool(DataServiceTransport&, ReplyDocument&)> call;
    Texts sent;  // UTF-8, as the service reads them
  } cases[] = {
      {[](auto& t, auto& r) {
         // An empty first text sends no parameters at all, though another follows.
         return t.call(r, "f", {"", "x"});
       },
       {}},
      {[](auto& t, auto& r) {
         // Text after the first empty one is dropped.
         return t.call(r, "f", {"a", "", "b"});
       },
       {"a"}},
      {[](auto& t, auto& r) {
         // The sixth is dropped.
         return t.call(r, "f", {"1", "2", "3", "4", "5", "6"});
       },
       {"1", "2", "3", "4", "5"}},
      {[](auto& t, auto& r) {
         // GBK text arrives as UTF-8, and '%', '&' and '=' come through unchanged once the fake
         // decodes the body.
         return t.call(r, "f", {"红马 100%"_gbk, "&="});
       },
       {"红马 100%", "&="}},
  };
  // The function answers success with empty data; only the parameters the fake decoded are
  // checked.
  service.functions["f"] = {"0", "", "", false};
  for (const auto& c : cases) {
    EXPECT_TRUE(c.call(transport, reply));
    ASSERT_FALSE(service.calls.empty());
    EXPECT_EQ(service.calls.back().params, c.sent);
    // Even with no parameters, param is an array.
    EXPECT_TRUE(service.calls.back().request["param"].is_array());
  }
}

TEST(TransportFailures, EveryFailureLandsInTheReplyAsAServiceError) {
  // No usable response gives failed; a response that does not read as the expected JSON gives bad;
  // data that cannot be deciphered or parsed into an object gives badData, which is bad with 2
  // appended.
  const std::string failed = "服务器访问失败!"_gbk, bad = "服务器访问错误!"_gbk, badData = "服务器访问错误!2"_gbk;
  struct Case {
    const char* name;
    std::function<void(FakeDataService&)> script;
    std::string errcode, msg;
  } cases[] = {
      {"service down", [](auto& s) { s.down = true; }, "9999", failed},
      {"handshake without response", [](auto& s) { s.handshakeScript.push_back({}); }, "9999", failed},
      {"handshake empty", [](auto& s) { s.handshakeScript.push_back(FakeDataService::ok("")); }, "9999", failed},
      {"handshake not JSON", [](auto& s) { s.handshakeScript.push_back(FakeDataService::ok("<html>")); }, "9999", bad},
      {"handshake not an object", [](auto& s) { s.handshakeScript.push_back(FakeDataService::ok("[0]")); }, "9999",
       bad},
      {"handshake refused",
       [](auto& s) {
         // A refusal in the handshake keeps the service's code and message, as a refusal of the
         // call does.
         s.handshakeScript.push_back(FakeDataService::ok(FakeDataService::replyText("6", "密钥已用完", "")));
       },
       "6", "密钥已用完"_gbk},
      {"handshake without key",
       [](auto& s) { s.handshakeScript.push_back(FakeDataService::ok(FakeDataService::replyText("0", "", ""))); },
       "9999", bad},
      {"handshake key not hex",
       [](auto& s) { s.handshakeScript.push_back(FakeDataService::ok(FakeDataService::replyText("0", "", "K3Y"))); },
       "9999", bad},
      {"call without response", [](auto& s) { s.callScript.push_back({}); }, "9999", failed},
      {"call empty",
       [](auto& s) {
         // An exchange with status 500 and an empty body counts as no response, not as a bad one.
         s.callScript.push_back({true, 500, "", 0, ""});
       },
       "9999", failed},
      {"call not JSON", [](auto& s) { s.callScript.push_back(FakeDataService::ok("Service Unavailable")); }, "9999",
       bad},
      {"call truncated", [](auto& s) { s.callScript.push_back(FakeDataService::ok(R"({"errcode":"0","msg":"","da)")); },
       "9999", bad},
      {"call refused", [](auto& s) { s.setError("newestdraw", "5", "今日已封盘"); }, "5", "今日已封盘"_gbk},
      {"call refused, numeric code", [](auto& s) { s.setError("newestdraw", 5, "今日已封盘"); }, "5", "今日已封盘"_gbk},
      {"data not deciphered",
       [](auto& s) {
         s.functions["newestdraw"] = {"0", "", "ZZ", true};
       },
       "9999", badData},
      {"data deciphers to no JSON",
       [](auto& s) {
         // Data that deciphers to cut-off JSON fails with the data message.
         s.functions["newestdraw"] = {"0", "", "{\"data\":", false};
       },
       "9999", badData},
      {"data deciphers to a number",
       [](auto& s) {
         // A bare number is JSON but not an object, and fails the same way.
         s.functions["newestdraw"] = {"0", "", "42", false};
       },
       "9999", badData},
  };
  for (const auto& c : cases) {
    FakeDataService service;
    test::FakeClock clock;
    DataServiceTransport transport(service, clock);
    transport.configure(FakeDataService::kDrawUrl, 1001);
    c.script(service);
    ReplyDocument reply;
    EXPECT_FALSE(transport.call(reply, "newestdraw")) << c.name;
    EXPECT_EQ(reply.errorCode(), c.errcode) << c.name;
    EXPECT_EQ(reply.message(), c.msg) << c.name;
    // On every failure data is present, as an empty string.
    JsonKind dataKind = JsonKind::kNone;
    EXPECT_EQ(reply.getMemberText("data", &dataKind), "") << c.name;
    EXPECT_EQ(dataKind, JsonKind::kString) << c.name;
  }
}

TEST_F(TransportTest, ErrcodeNumberZeroIsSuccess) {
  // A numeric 0 errcode counts as success, as the text "0" does.
  service.functions["newestdraw"].errcode = 0;
  ASSERT_TRUE(transport.call(reply, "newestdraw"));
  EXPECT_EQ(reply.getMemberText("data"), FakeDataService::kNewestDraw);
}

TEST_F(TransportTest, EmptyDataKeepsTheWholeReply) {
  // With empty data the whole outer reply stays as the result, its msg in GBK.
  service.functions["newestdraw"] = {"0", "暂无数据", "", false};
  ASSERT_TRUE(transport.call(reply, "newestdraw"));
  EXPECT_EQ(reply.toText(), R"({"errcode":"0","msg":"暂无数据","data":""})"_gbk);
}

TEST_F(TransportTest, PlainDataIsParsedAsItIsAndOtherwiseDeciphered) {
  service.functions["info"] = {"0", "", R"({"name":"江苏快3"})", true};
  ASSERT_TRUE(transport.call(reply, "info", {}, true));
  EXPECT_EQ(reply.getMemberText("name"), "江苏快3"_gbk);
  EXPECT_EQ(reply.getMemberText("errcode"), "");  // the data object replaced the reply

  // The same plain JSON with the flag off is taken for ciphertext and fails.
  EXPECT_FALSE(transport.call(reply, "info", {}, false));
  EXPECT_EQ(reply.message(), "服务器访问错误!2"_gbk);
}

TEST_F(TransportTest, HttpStatusIsNotExamined) {
  // A success body under 503 succeeds and a refusal under 404 fails with the service's message:
  // only the body decides.
  service.callScript.push_back({true, 503, FakeDataService::replyText("0", "", ""), -1, ""});
  EXPECT_TRUE(transport.call(reply, "newestdraw"));
  service.callScript.push_back({true, 404, FakeDataService::replyText("5", "维护中", ""), -1, ""});
  EXPECT_FALSE(transport.call(reply, "newestdraw"));
  EXPECT_EQ(reply.message(), "维护中"_gbk);
}

TEST_F(TransportTest, CallRawHandsBackTheReplyInGbkAndTheRandomNumber) {
  service.setError("select_draw", "7", "维护中，请稍后");
  std::string replyText = "stale";
  int rand = -1;
  // callRaw hands back the outer reply text in GBK and the random number used, even when the
  // service refuses; the fake records the same number as text.
  EXPECT_FALSE(transport.callRaw(replyText, "select_draw", {"50"}, rand, reply));
  EXPECT_EQ(replyText, R"({"errcode":"7","msg":"维护中，请稍后","data":""})"_gbk);
  EXPECT_EQ(rand, 6456);
  EXPECT_EQ(service.calls.back().rand, "6456");

  service.setRecentDraws("20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6|+|13");
  EXPECT_TRUE(transport.callRaw(replyText, "select_draw", {"50"}, rand, reply));
  EXPECT_EQ(
      replyText,
      R"({"errcode":"0","msg":"","data":"{\"count\":\"1\",\"data\":\"20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6|+|13\"}"})");

  service.down = true;
  EXPECT_FALSE(transport.callRaw(replyText, "select_draw", {"50"}, rand, reply));
  // With no response the text is emptied rather than left stale.
  EXPECT_EQ(replyText, "");
}

// One call's bytes on the wire, as deployed services send and expect them: worked out by hand
// from the protocol's rules, never taken from this code's output.
TEST_F(TransportTest, TheBytesOfOneCallOnTheWire) {
  // A fixed handshake key replaces the fake's own, so the request and reply bytes below are fixed
  // too; any change to how the request is built or enciphered changes the posted body.
  service.handshakeScript.push_back(FakeDataService::ok(R"({"errcode":"0","msg":"","data":"7691C8D4EF1B"})"));
  // {"version":"1.0.3","seo":"快3计划"} in UTF-8 under the random number 6456.
  service.callScript.push_back(FakeDataService::ok(
      R"({"errcode":"0","msg":"","data":"5BE4A2E3936F1E9E1BBACB3F7C66B0FD164CC70AE90DCE2A88779C838241C15619880F947E3)"
      R"(2367E6A585B9D08B08702A5680C2BB3906297B155628F2BD334D23C7259DD9E3941B057EBCA73"})"));

  ASSERT_TRUE(transport.call(reply, "newestdraw"));
  ASSERT_EQ(service.posts.size(), 2u);
  EXPECT_EQ(
      service.posts[1].body,
      "DATA=2B46F531B3EB460023F02D248A166005FCB9F51D9BDBA2BE3FD8CCECD5F00640348BD573A8D339C5211AA4AB7B8568CA24BA"
      "541D44444BB699AD20889D024254B688F0396AC6339B8CA7765C733D27095B08516EC4B7374898D448508C26F9C5DBC90FFE0B58746E"
      "68C559753D91FEB33A9BA29685B7A28C33726CA42AC9721EB758FA9556820CC778A4CF8708A0F9A94ED0B63A302222C80789A2B8D4EB"
      "8C8376BEC56D8EE683BE6F12122C3122CCBCDE850CC46EE797DAAC5330E6F728736CD23D23CA9E2D9463F402891F9293285D0E1D1AC4"
      "29CF53F6E3EB61B60A7C2A5CC13D9969");
  EXPECT_EQ(reply.getMemberText("version"), "1.0.3");
  EXPECT_EQ(reply.getMemberText("seo"), "快3计划"_gbk);
}

// Without configure the call fails as if the service were unreachable and posts nothing.
TEST(Transport, WithoutAnAddressNothingIsExchanged) {
  FakeDataService service;
  test::FakeClock clock;
  DataServiceTransport transport(service, clock);
  ReplyDocument reply;
  EXPECT_FALSE(transport.call(reply, "init"));
  EXPECT_EQ(reply.message(), "服务器访问失败!"_gbk);
  EXPECT_TRUE(service.posts.empty());
}

// A round trip with key 77 restores the text, now in GBK; key 78 does not, and empty data
// deciphers to empty.
TEST(Transport, DecryptDataUndoesBothLayersAndConvertsToGbk) {
  const std::string data = R"({"msg":"开奖"})";
  EXPECT_EQ(DataServiceTransport::decryptData(encryptReplyData(data, 77), 77), R"({"msg":"开奖"})"_gbk);
  EXPECT_NE(DataServiceTransport::decryptData(encryptReplyData(data, 77), 78), R"({"msg":"开奖"})"_gbk);
  EXPECT_EQ(DataServiceTransport::decryptData("", 77), "");
}

}  // namespace
}  // namespace k3
