// The real client (DataServiceClient over PosixHttpClient) against the real k3drawd, and
// against raw HTTP stubs for the replies that k3drawd never gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/DrawFormats.h"
#include "data/protocol/Envelope.h"
#include "data/service/DataServiceClient.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixHttpClient.h"
#include "tests/integration/CountingHttpClient.h"
#include "tests/integration/DrawServiceProcess.h"
#include "tests/platform/TestHttpServer.h"
#include "text/Gbk.h"
#include "updater/ReleaseSignature.h"

namespace k3 {
namespace {

using test::CountingHttpClient;
using test::DrawServiceProcess;
using test::KnownDraw;
using Texts = std::vector<std::string>;

// Each test passes this id unless it checks a wrong one.
constexpr int kAppId = 1401;  // what k3drawd expects unless told otherwise
constexpr const char* kInitPath = "/appinit.php";

// Texts are GBK inside; the expectations are written in UTF-8.
std::string utf8(const std::string& gbk) { return gbkToUtf8(gbk); }

// std::getline splits at '\n', and a final newline adds no empty element. A '\r' before a '\n'
// would stay at the end of its line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

// Each test gets its own k3drawd process and its own client. The client goes through the counting
// wrapper, so http counts every exchange it makes. realHttp can be used directly to fetch pages
// without touching those counts.
class ClientIntegrationTest : public ::testing::Test {
 protected:
  // 60 draws up to 2026-12-11 issue 041 (15:20), 19 of them from the day before.
  static const std::vector<KnownDraw>& draws() {
    // The list is built once and shared by every test; each fresh service imports it again.
    static const std::vector<KnownDraw> known = test::knownDraws(60, "20261211", 41);
    return known;
  }

  // eventRuns counts the callback given to init. The tests expect 0 runs when the first attempt
  // succeeds and 10 when all ten attempts fail.
  bool initialize(const std::string& address, int appId = kAppId) {
    return client.init(address, appId, [this] { ++eventRuns; });
  }
  InitConfig config() const {
    InitConfig read;
    client.getInitConfig(read);
    return read;
  }

  DrawServiceProcess service;
  PosixHttpClient realHttp{HttpTimeouts{2000, 5000}};
  CountingHttpClient http{realHttp};
  PosixClock clock;
  DataServiceClient client{http, clock};
  int eventRuns = 0;
};

// k3drawd states its clock in every reply; on one machine that is this machine's time.
TEST_F(ClientIntegrationTest, EveryReplyStatesTheServiceTime) {
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start({"--no-simulate"})) << service.log();
  std::vector<std::int64_t> seen;
  client.setServiceTimeListener([&](std::int64_t serviceTime) { seen.push_back(serviceTime); });
  const std::int64_t before = clock.unixNow();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());
  DrawTable table;
  ASSERT_TRUE(client.recentDraws(50, table)) << utf8(client.lastError());
  EXPECT_FALSE(client.newestIssue().empty());
  const std::int64_t after = clock.unixNow();
  // The listener is expected to fire once per POST or GET the client made, and not for anything
  // else.
  EXPECT_EQ(static_cast<int>(seen.size()), http.posts + http.gets);
  for (const std::int64_t serviceTime : seen) {
    // The service time must fall within the local clock's span around the calls, allowing one
    // second on either side.
    EXPECT_GE(serviceTime, before - 1);
    EXPECT_LE(serviceTime, after + 1);
  }
}

TEST_F(ClientIntegrationTest, InitConfigurationPointsAtTheSameService) {
  // The release file is written into the service folder. The statement's size of 16 is the byte
  // length of "MZ release bytes".
  const std::string release = (service.folder() / "k3plan-2.0.1.exe").string();
  std::ofstream(release, std::ios::binary) << "MZ release bytes";
  // The service serves only a release signed as the version it announces; which key signed
  // it is the updater's to check.
  const std::string signature = signatureFileText(
      ReleaseSignature{ReleaseStatement{"2.0.1", 16, *sha256Of("MZ release bytes")}, EcP256Signature{}});
  std::ofstream(release + ".sig", std::ios::binary) << signature;
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start({"--no-simulate", "--announce-version", "2.0.1", "--release", release})) << service.log();

  // The first attempt succeeds, so the callback never runs, and init costs exactly two posts.
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());
  EXPECT_EQ(eventRuns, 0);
  EXPECT_EQ(http.posts, 2);  // the key handshake and the call
  EXPECT_EQ(client.lastError(), "");
  const std::string base = service.url("/");
  const InitConfig read = config();
  // Every address is derived from the base URL of the service, which is the service root ending in
  // /.
  EXPECT_EQ(read.drawUrl, base);
  EXPECT_EQ(read.newIssueUrl, base + "newphase");
  EXPECT_EQ(read.advertUrl, base + "trend");
  EXPECT_EQ(read.advertUrl2, "");
  EXPECT_EQ(read.latestVersion, "2.0.1");
  EXPECT_EQ(read.updateUrl, base + "download/k3plan-2.0.1.exe");
  EXPECT_EQ(utf8(read.seoText), "江苏快3开奖数据服务：每日82期，08:40至22:10每10分钟开奖一次");

  // Every address of the configuration is served by the same k3drawd.
  const HttpReply page = realHttp.get(read.advertUrl);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("20261211-041"), std::string::npos);
  const HttpReply download = realHttp.get(read.updateUrl);
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(download.body, "MZ release bytes");
  const HttpReply signatureReply = realHttp.get(signatureAddressOf(read.updateUrl));
  EXPECT_EQ(signatureReply.status, 200);
  EXPECT_EQ(signatureReply.body, signature);
  // The counts are reset so that the next calls can be checked by themselves. newestIssue makes
  // one GET to newIssueUrl. newestDrawItems makes two POSTs, both to drawUrl.
  http.reset();
  EXPECT_EQ(client.newestIssue(), "20261211041");
  EXPECT_EQ(http.getUrls, Texts{read.newIssueUrl});
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items)) << utf8(client.lastError());
  EXPECT_EQ(http.postUrls, (Texts{read.drawUrl, read.drawUrl}));
}

TEST_F(ClientIntegrationTest, RecentDrawsAreTheNewestFiftyNewestFirst) {
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start()) << service.log();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());

  DrawTable table;
  ASSERT_TRUE(client.recentDraws(50, table)) << utf8(client.lastError());
  // Row 1 is the newest draw, and row r corresponds to draws()[size - r]. Each row has 5 columns.
  ASSERT_EQ(table.rows(), 50);
  ASSERT_EQ(table.columns(), 5);
  for (int row = 1; row <= 50; ++row) {
    const KnownDraw& draw = draws()[draws().size() - static_cast<std::size_t>(row)];
    EXPECT_EQ(drawRecordFromRow(table, row),
              (DrawRecord{draw.prefix, draw.issue, draw.drawTime, draw.numbers(), draw.sum()}))
        << "row " << row;
  }
  EXPECT_EQ(client.lastError(), "");

  // The same draws as the operator's export, which lists them oldest first.
  const Texts exported = lines(service.exportCsv());
  // The export has one line more than the 60 draws. Only its last 50 lines are compared, from the
  // end backwards, against rows 1 to 50.
  ASSERT_EQ(exported.size(), 61u) << service.log();
  for (int row = 1; row <= 50; ++row) {
    EXPECT_EQ(table.cell(row, 1) + "," + table.cell(row, 2) + "," + table.cell(row, 3) + "," + table.cell(row, 4),
              exported[exported.size() - static_cast<std::size_t>(row)])
        << "row " << row;
  }

  // Five rows reach back from issue 041 to 037. Asking for 200 returns only the 60 stored draws.
  DrawTable few;
  ASSERT_TRUE(client.recentDraws(5, few));
  EXPECT_EQ(few.rows(), 5);
  EXPECT_EQ(few.cell(5, 2), "037");
  DrawTable all;
  ASSERT_TRUE(client.recentDraws(200, all));
  EXPECT_EQ(all.rows(), 60);
  // The oldest stored draw is 60 - 41 = 19 issues back into the previous day. With 82 issues a
  // day, that is 082 - 19 + 1 = 064.
  EXPECT_EQ(all.cell(60, 1) + "-" + all.cell(60, 2), "20261210-064");
}

TEST_F(ClientIntegrationTest, NewestDrawItemsAndNewestIssueAreTheNewestStoredDraw) {
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start()) << service.log();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());

  const KnownDraw& newest = draws().back();
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items)) << utf8(client.lastError());
  // The list has eight items: the newest draw's prefix, issue, time, numbers and sum, followed by
  // the next draw's prefix, issue and time, ten minutes later.
  EXPECT_EQ(items, (Texts{"20261211", "041", "2026-12-11 15:20:00", newest.numbers(), std::to_string(newest.sum()),
                          "20261211", "042", "2026-12-11 15:30:00"}));

  const Texts exported = lines(service.exportCsv());
  ASSERT_FALSE(exported.empty());
  const std::string& last = exported.back();  // "20261211,041,..."
  // The issue is the 8-character date followed by the 3-digit issue. The comma at index 8 is
  // skipped.
  EXPECT_EQ(client.newestIssue(), last.substr(0, 8) + last.substr(9, 3));
  EXPECT_EQ(client.newestIssue(), "20261211041");

  // An official result recorded while the service runs is the newest draw within a second.
  ASSERT_TRUE(service.add("20261211", "042", "6,6,5")) << service.log();
  std::string issue;
  // The loop polls up to 50 times, 100 ms apart, which is about five seconds at most before giving
  // up.
  for (int i = 0; i < 50 && issue != "20261211042"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    issue = client.newestIssue();
  }
  EXPECT_EQ(issue, "20261211042");
  ASSERT_TRUE(client.newestDrawItems(items));
  EXPECT_EQ(items,
            (Texts{"20261211", "042", "2026-12-11 15:30:00", "6,6,5", "17", "20261211", "043", "2026-12-11 15:40:00"}));
  EXPECT_EQ(client.lastError(), "");
}

TEST_F(ClientIntegrationTest, TheSeededSimulationServesTheDrawsItStores) {
  // No draws are imported here. The simulation stores a new draw every second, from seed 7.
  ASSERT_TRUE(service.start({"--draw-every", "1", "--seed", "7"})) << service.log();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());
  DrawTable table;
  ASSERT_TRUE(client.recentDraws(50, table)) << utf8(client.lastError());
  ASSERT_EQ(table.rows(), 50);
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items)) << utf8(client.lastError());
  ASSERT_EQ(items.size(), 8u);
  const std::string issue = client.newestIssue();

  // A draw a second goes on: the export, taken last, may list newer draws than the client saw,
  // but every draw the client saw is stored, in the same order.
  const Texts exported = lines(service.exportCsv());
  const auto position = [&](const std::string& csv) { return std::find(exported.begin(), exported.end(), csv); };
  const auto csvOfRow = [&](int row) {
    return table.cell(row, 1) + "," + table.cell(row, 2) + "," + table.cell(row, 3) + "," + table.cell(row, 4);
  };
  const auto newestRow = position(csvOfRow(1));
  ASSERT_NE(newestRow, exported.end()) << csvOfRow(1) << " is not stored";
  // The newest row must sit at index 50 or later, so that the 50 rows can be walked backwards
  // within the export.
  ASSERT_GE(newestRow - exported.begin(), 50);
  for (int row = 1; row <= 50; ++row) EXPECT_EQ(csvOfRow(row), *(newestRow - (row - 1))) << "row " << row;
  const auto newestItem = position(items[0] + "," + items[1] + "," + items[2] + "," + items[3]);
  ASSERT_NE(newestItem, exported.end());
  // The items were fetched after the table, so their draw cannot come before the table's newest
  // row. The issue, read last, is searched for from there on.
  EXPECT_GE(newestItem, newestRow);
  const auto newestIssue = std::find_if(
      newestItem, exported.end(), [&](const std::string& csv) { return csv.substr(0, 8) + csv.substr(9, 3) == issue; });
  EXPECT_NE(newestIssue, exported.end()) << issue;
}

TEST_F(ClientIntegrationTest, InitWithNoServiceListeningFailsAfterTenAttempts) {
  const test::RefusingPort nobody;
  // Nothing listens on the port. Each of the ten attempts fails at its handshake with code 9999,
  // and the configuration stays empty.
  ASSERT_FALSE(initialize(nobody.url(kInitPath)));
  EXPECT_EQ(utf8(client.lastError()), "初始化连接服务器失败！：服务器访问失败! 错误代码：9999");
  EXPECT_EQ(http.posts, 10);  // one handshake per attempt, each refused
  EXPECT_EQ(eventRuns, 10);
  EXPECT_EQ(config(), InitConfig{});

  // Without a configuration the data calls have nobody to ask.
  DrawTable table;
  // Without a configuration, recentDraws fails with code 9999. newestIssue returns an empty string
  // and sets its own message.
  EXPECT_FALSE(client.recentDraws(50, table));
  EXPECT_EQ(utf8(client.lastError()), "获取最新开奖数据失败!服务器访问失败! 错误代码：9999");
  EXPECT_EQ(client.newestIssue(), "");
  EXPECT_EQ(utf8(client.lastError()), "最新期号获取失败!");
}

TEST_F(ClientIntegrationTest, InitWithAWrongAppIdReportsTheServiceError) {
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start()) << service.log();
  // The handshake succeeds and the call is refused on every attempt, which gives 10 x 2 = 20 posts
  // and the service's error code 3. The same client can then init with the right id.
  ASSERT_FALSE(initialize(service.url(kInitPath), 4242));
  EXPECT_EQ(utf8(client.lastError()), "初始化连接服务器失败！：应用编号错误 错误代码：3");
  EXPECT_EQ(http.posts, 20);
  EXPECT_EQ(eventRuns, 10);
  EXPECT_EQ(config(), InitConfig{});

  // The service itself is fine: the right id gets in.
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());
  EXPECT_EQ(config().drawUrl, service.url("/"));
}

TEST_F(ClientIntegrationTest, AServiceWithoutDrawsFailsTheDrawCalls) {
  ASSERT_TRUE(service.start()) << service.log();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());

  DrawTable table(1, 1);
  table.setCell(1, 1, "kept");
  const DrawTable before = table;
  // The service refuses with code 5, and the table is left as it was, including its kept cell.
  EXPECT_FALSE(client.recentDraws(50, table));
  EXPECT_EQ(utf8(client.lastError()), "获取最新开奖数据失败!暂无开奖数据 错误代码：5");
  EXPECT_EQ(table, before);

  // The earlier text proves that a failing newestDrawItems here leaves lastError unchanged.
  client.setLastError("earlier");
  Texts items;
  EXPECT_FALSE(client.newestDrawItems(items));
  EXPECT_EQ(client.lastError(), "earlier");

  EXPECT_EQ(client.newestIssue(), "");
  EXPECT_EQ(utf8(client.lastError()), "最新期号获取失败!");
}

TEST_F(ClientIntegrationTest, AServiceThatWentAwayFailsEveryCall) {
  ASSERT_TRUE(service.importDraws(draws())) << service.log();
  ASSERT_TRUE(service.start()) << service.log();
  ASSERT_TRUE(initialize(service.url(kInitPath))) << utf8(client.lastError());
  // stop returns the service's exit code, which is 0 after SIGTERM. Later calls fail with 9999,
  // but the configuration read at init stays.
  EXPECT_EQ(service.stop(), 0) << service.log();  // ends cleanly on SIGTERM

  DrawTable table;
  EXPECT_FALSE(client.recentDraws(50, table));
  EXPECT_EQ(utf8(client.lastError()), "获取最新开奖数据失败!服务器访问失败! 错误代码：9999");
  Texts items;
  EXPECT_FALSE(client.newestDrawItems(items));
  EXPECT_EQ(client.newestIssue(), "");
  EXPECT_EQ(utf8(client.lastError()), "最新期号获取失败!");
  EXPECT_EQ(config().drawUrl, service.url("/"));  // the configuration stays
}

// Replies that k3drawd never gives, from a raw HTTP stub.
std::string http200(const std::string& body) {
  // Content-Length is the byte size of the body, so a client reading by length ends exactly at the
  // body's end.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

std::string handshakeReply() {
  // The handshake reply has errcode "0" and the enciphered key in data.
  return http200(R"({"errcode":"0","msg":"","data":")" + encipherCallKey("K3key") + "\"}");
}

// Every init attempt gets `reply` to its handshake, or, with `afterHandshake`, a good key
// and then `reply` to the call.
std::vector<test::ScriptedReply> everyAttempt(const std::string& reply, bool afterHandshake) {
  // The script holds one or two replies per attempt, for kInitAttempts attempts. The tests expect
  // that count to be 10.
  std::vector<test::ScriptedReply> script;
  for (int attempt = 0; attempt < DataServiceClient::kInitAttempts; ++attempt) {
    if (afterHandshake) script.push_back(test::replyOf(handshakeReply()));
    script.push_back(test::replyOf(reply));
  }
  return script;
}

struct StubCase {
  const char* name;
  std::string reply;
  bool afterHandshake;
  const char* lastError;  // UTF-8
};

// Each case gets a new stub and a new client, while sharing the counting http, which is reset each
// time. The messages show how failures are sorted. An empty body or a hang-up is 服务器访问失败. A reply
// that cannot be read as an envelope is 服务器访问错误, and data that does not decipher to JSON is
// 服务器访问错误!2. A refused handshake passes on the service's msg and errcode.
TEST_F(ClientIntegrationTest, InitReportsBrokenRepliesOfAStub) {
  const std::vector<StubCase> cases = {
      {"empty body", http200(""), false, "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"},
      {"hang-up without a reply", "", false, "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"},
      {"not JSON", http200("<html>busy</html>"), false, "初始化连接服务器失败！：服务器访问错误! 错误代码：9999"},
      {"JSON but no envelope", http200("[0]"), false, "初始化连接服务器失败！：服务器访问错误! 错误代码：9999"},
      {"handshake refused", http200(R"({"errcode":"7","msg":"维护中","data":""})"), false,
       "初始化连接服务器失败！：维护中 错误代码：7"},
      {"call got an empty body", http200(""), true, "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"},
      {"call reply not JSON", http200("Internal error"), true,
       "初始化连接服务器失败！：服务器访问错误! 错误代码：9999"},
      {"call data not enciphered JSON", http200(R"({"errcode":"0","msg":"","data":"00FF"})"), true,
       "初始化连接服务器失败！：服务器访问错误!2 错误代码：9999"},
  };
  for (const StubCase& stubCase : cases) {
    SCOPED_TRACE(stubCase.name);
    const test::TestHttpServer stub(everyAttempt(stubCase.reply, stubCase.afterHandshake));
    DataServiceClient fresh(http, clock);
    http.reset();
    int runs = 0;
    EXPECT_FALSE(fresh.init(stub.url(kInitPath), kAppId, [&] { ++runs; }));
    EXPECT_EQ(utf8(fresh.lastError()), stubCase.lastError);
    // A good handshake before each call doubles the posts from 10 to 20. The callback runs 10
    // times either way.
    EXPECT_EQ(http.posts, stubCase.afterHandshake ? 20 : 10);
    EXPECT_EQ(runs, 10);
    InitConfig read;
    fresh.getInitConfig(read);
    EXPECT_EQ(read, InitConfig{});
  }
}

}  // namespace
}  // namespace k3
