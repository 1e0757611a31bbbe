/*
 * Tests DataServiceClient over FakeDataService and FakeClock: init with its retries, address
 * rewriting and failure handling, then the data calls recentDraws, newestDrawItems and
 * newestIssue. init has to succeed first, since before that the data calls have no address to go
 * to. Failures are checked through lastError, whose text joins a per-call prefix, the transport's
 * message and its code, and through outputs that must stay as they were. The fake's record of
 * posts, GETs and decoded calls shows which addresses and functions each step used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/service/DataServiceClient.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using test::FakeDataService;
using Texts = std::vector<std::string>;

class ClientTest : public ::testing::Test {
 protected:
  bool initialize() {
    // The callback counts event pumps, which init runs once per failed attempt.
    return client.init(FakeDataService::kInitUrl, 1001, [this] { ++eventPumps; });
  }
  // Copies the configuration out, so a comparison sees the client's state at the time of the call.
  InitConfig config() const {
    InitConfig read;
    client.getInitConfig(read);
    return read;
  }

  FakeDataService service;
  test::FakeClock clock;
  DataServiceClient client{service, clock};
  int eventPumps = 0;
};

TEST_F(ClientTest, InitReadsTheConfigurationAndPointsTheDataCallsAtItsAddress) {
  ASSERT_TRUE(initialize());
  EXPECT_EQ(config(), (InitConfig{FakeDataService::kDrawUrl, FakeDataService::kNewIssueUrl,
                                  "http://127.0.0.1:19200/trend.html", "http://127.0.0.1:19200/news.html", "1.0.3",
                                  "http://127.0.0.1:19200/k3plan-update.exe", "快3计划"_gbk}));
  // A first-try success pumps no events.
  EXPECT_EQ(eventPumps, 0);
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(service.calls[0].url, FakeDataService::kInitUrl);
  EXPECT_EQ(service.calls[0].funname, "init");
  // The numeric appid goes out as text, and init sends no parameters.
  EXPECT_EQ(service.calls[0].appid, "1001");
  EXPECT_EQ(service.calls[0].params, Texts{});

  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items));
  // After init the data calls go to the drawurl from the reply, not to the init address.
  EXPECT_EQ(service.calls.back().url, FakeDataService::kDrawUrl);
  EXPECT_EQ(client.newestIssue(), "20261211041");
  // newestIssue fetches the newphase address with a plain GET rather than a transported call.
  EXPECT_EQ(service.gets, Texts{FakeDataService::kNewIssueUrl});
}

TEST_F(ClientTest, InitOverHttpsKeepsTheServiceAddressesOnHttps) {
  // A service behind a TLS proxy names itself with http addresses.
  service.setInitData({{"drawurl", "http://draws.example.com:19443/"},
                       {"newphase", "http://draws.example.com:19443/newphase"},
                       {"advert1", "HTTP://draws.example.com/trend"},
                       {"advert2", ""},
                       {"version", "1.0.3"},
                       {"proupurl", "http://draws.example.com:80/download/k3.exe"},
                       {"seo", ""}});
  // No pump callback: init works without one.
  ASSERT_TRUE(client.init("https://draws.example.com:19443/appinit.php", 1001));
  // Each address becomes https, HTTP in capitals too; port 80 is dropped from the download address
  // while 19443 stays, and empty ones stay empty.
  EXPECT_EQ(config(), (InitConfig{"https://draws.example.com:19443/", "https://draws.example.com:19443/newphase",
                                  "https://draws.example.com/trend", "", "1.0.3",
                                  "https://draws.example.com/download/k3.exe", ""}));
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items));
  EXPECT_EQ(service.calls.back().url, "https://draws.example.com:19443/");
  client.newestIssue();
  EXPECT_EQ(service.gets, Texts{"https://draws.example.com:19443/newphase"});
}

TEST_F(ClientTest, InitSucceedingAtTheFourthAttemptMakesNoFifth) {
  // Three handshakes without a response fail three attempts; the fourth gets the fake's normal
  // answer.
  for (int i = 0; i < 3; ++i) service.handshakeScript.push_back({});
  ASSERT_TRUE(initialize());
  EXPECT_EQ(service.handshakes, 4);
  // Failed handshakes never reach the init call, so it is made once, with one pump per failed
  // attempt.
  EXPECT_EQ(service.callCount("init"), 1);
  EXPECT_EQ(eventPumps, 3);
  EXPECT_EQ(config().drawUrl, FakeDataService::kDrawUrl);
}

TEST_F(ClientTest, InitGivesUpAfterTenAttempts) {
  service.down = true;
  EXPECT_FALSE(initialize());
  EXPECT_EQ(service.posts.size(), 10u);  // one handshake per attempt, none answered
  EXPECT_EQ(eventPumps, 10);
  // The init prefix, then the transport's message and its code 9999.
  EXPECT_EQ(client.lastError(), "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"_gbk);
  // The configuration stays the default-constructed one.
  EXPECT_EQ(config(), InitConfig{});

  // Nothing was configured: the data calls have nowhere to go.
  Texts items;
  EXPECT_FALSE(client.newestDrawItems(items));
  EXPECT_EQ(client.newestIssue(), "");
  EXPECT_TRUE(service.gets.empty());
}

TEST_F(ClientTest, InitReportsTheServiceRefusal) {
  service.setError("init", "4", "应用已停用");
  EXPECT_FALSE(initialize());
  // A refusal is retried like a network failure: all ten attempts reach the init call, and the
  // service's own message and code are reported.
  EXPECT_EQ(service.callCount("init"), 10);
  EXPECT_EQ(client.lastError(), "初始化连接服务器失败！：应用已停用 错误代码：4"_gbk);
}

TEST_F(ClientTest, FailedInitKeepsThePreviousConfiguration) {
  ASSERT_TRUE(initialize());
  const InitConfig first = config();
  // A failed re-init leaves the earlier addresses in place, so draw calls work again once the
  // service is back.
  service.down = true;
  EXPECT_FALSE(initialize());
  EXPECT_EQ(config(), first);
  service.down = false;
  Texts items;
  EXPECT_TRUE(client.newestDrawItems(items));
  EXPECT_EQ(service.posts.back().url, FakeDataService::kDrawUrl);
}

TEST_F(ClientTest, InitWithoutTheUnusedKeysStillSucceeds) {
  service.setInitData({{"drawurl", FakeDataService::kDrawUrl},
                       {"newphase", FakeDataService::kNewIssueUrl},
                       {"advert1", "http://127.0.0.1:19200/trend.html"},
                       {"version", "1.0.3"},
                       {"proupurl", "http://127.0.0.1:19200/k3plan-update.exe"}});
  ASSERT_TRUE(initialize());
  // Missing advert2 and seo read as empty strings; init succeeds without them.
  EXPECT_EQ(config().advertUrl2, "");
  EXPECT_EQ(config().seoText, "");
  EXPECT_EQ(config().latestVersion, "1.0.3");
}

// Every reply of the service hands its clock, the Date header, to the listener as it arrives;
// a header that does not read as a date is none.
TEST_F(ClientTest, RepliesHandOnTheServiceTime) {
  std::vector<std::int64_t> seen;
  client.setServiceTimeListener([&](std::int64_t serviceTime) { seen.push_back(serviceTime); });
  service.date = [] { return std::string("Fri, 11 Dec 2026 07:15:00 GMT"); };
  // The Date header's instant in seconds since 1970: 300 s after the fake clock's 1796973000.
  constexpr std::int64_t k1515 = 1796973300;
  ASSERT_TRUE(initialize());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{k1515, k1515})) << "the handshake and the init call";
  DrawTable table;
  ASSERT_TRUE(client.recentDraws(50, table));
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items));
  EXPECT_EQ(client.newestIssue(), "20261211041");
  // Seven in all: two for init, two each for recentDraws and newestDrawItems (handshake and call),
  // and one for the GET of newestIssue.
  EXPECT_EQ(seen.size(), 7u);

  seen.clear();
  // An empty header, a non-date and a date without its GMT zone each give no time, yet the issue
  // is still read.
  for (const char* date : {"", "yesterday", "Fri, 11 Dec 2026 07:15:00"}) {
    service.date = [date] { return std::string(date); };
    EXPECT_EQ(client.newestIssue(), "20261211041");
  }
  // A failed exchange has no reply, so no time is handed on.
  service.down = true;
  client.newestIssue();
  EXPECT_EQ(seen, std::vector<std::int64_t>{});
}

// Rows and columns are numbered from 1; row 1 is the newest draw, and each row splits into five
// fields.
TEST_F(ClientTest, RecentDrawsFillTheTableNewestFirst) {
  ASSERT_TRUE(initialize());
  DrawTable table;
  ASSERT_TRUE(client.recentDraws(50, table));
  EXPECT_EQ(service.calls.back().funname, "select_draw");
  // The count goes out as a text parameter.
  EXPECT_EQ(service.calls.back().params, Texts{"50"});
  ASSERT_EQ(table.rows(), 2);
  ASSERT_EQ(table.columns(), 5);
  EXPECT_EQ(table.cell(1, 2), "041");
  EXPECT_EQ(table.cell(1, 3), "2026-12-11 15:20:00");
  EXPECT_EQ(table.cell(2, 4), "1,1,4");
  EXPECT_EQ(table.cell(2, 5), "6");
}

// The service lists the newest draws up to the count asked, and no more than it holds.
TEST_F(ClientTest, RecentDrawsAreTheNewestUpToTheCountAsked) {
  ASSERT_TRUE(initialize());
  // Asking 3 of a service that holds 2 gives 2 rows; in each case row 1 is the newest, 041.
  for (const auto& [count, rows] : {std::pair{1, 1}, {2, 2}, {3, 2}}) {
    DrawTable table;
    ASSERT_TRUE(client.recentDraws(count, table)) << count;
    EXPECT_EQ(table.rows(), rows) << count;
    EXPECT_EQ(table.cell(1, 2), "041") << count;
  }
}

TEST_F(ClientTest, RecentDrawsFailures) {
  struct Case {
    const char* name;
    std::function<void(FakeDataService&)> script;
    std::string lastError;
  } cases[] = {
      {"service refusal", [](auto& s) { s.setError("select_draw", "5", "数据维护中"); },
       "获取最新开奖数据失败!数据维护中 错误代码：5"_gbk},
      {"no response", [](auto& s) { s.callScript.push_back({}); },
       "获取最新开奖数据失败!服务器访问失败! 错误代码：9999"_gbk},
      {"no draws", [](auto& s) { s.setRecentDraws(""); }, "获取最新开奖数据失败!服务器访问错误! 错误代码：9999"_gbk},
      {"no draws member",
       [](auto& s) {
         // The draws list is dropped, so data carries a zero count and no draws member.
         s.recentDraws.reset();
         s.functions["select_draw"].data = R"({"count":"0"})";
       },
       "获取最新开奖数据失败!服务器访问错误! 错误代码：9999"_gbk},
      {"fields missing",
       [](auto& s) { s.setRecentDraws("20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6|+|13\r\n20261211|+|040"); },
       "获取最新开奖数据失败!服务器访问错误! 错误代码：9999"_gbk},
      {"four fields", [](auto& s) { s.setRecentDraws("20261211|+|041|+|2026-12-11 15:20:00|+|2,5,6"); },
       "获取最新开奖数据失败!服务器访问错误! 错误代码：9999"_gbk},
  };
  // Each case starts from a fresh service and client; a short row anywhere, or a single row of
  // four fields, fails the whole call with the bad-reply message.
  for (const auto& c : cases) {
    FakeDataService service;
    test::FakeClock clock;
    DataServiceClient client(service, clock);
    ASSERT_TRUE(client.init(FakeDataService::kInitUrl, 1001));
    c.script(service);
    // A pre-filled 1×5 table shows that a failed call leaves the output untouched rather than
    // cleared.
    DrawTable table(1, 5);
    table.setCell(1, 2, "before");
    const DrawTable before = table;
    EXPECT_FALSE(client.recentDraws(50, table)) << c.name;
    EXPECT_EQ(client.lastError(), c.lastError) << c.name;
    EXPECT_EQ(table, before) << c.name;
  }
}

TEST_F(ClientTest, NewestDrawItems) {
  ASSERT_TRUE(initialize());
  Texts items;
  ASSERT_TRUE(client.newestDrawItems(items));
  // Five fields of the newest draw, 041, then three of the next, 042, flattened into one list.
  EXPECT_EQ(items,
            (Texts{"20261211", "041", "2026-12-11 15:20:00", "2,5,6", "13", "20261211", "042", "2026-12-11 15:30:00"}));

  // An empty "data" leaves the reply around it: no items, and the call fails.
  service.functions["newestdraw"].data = "";
  EXPECT_FALSE(client.newestDrawItems(items));
  // This failure still clears the items.
  EXPECT_TRUE(items.empty());

  service.setNewestDraw("");
  EXPECT_FALSE(client.newestDrawItems(items));

  // A failed call keeps the items and the last error.
  client.setLastError("earlier");
  // A service refusal leaves both the items and lastError as they were, unlike the empty-data
  // failure above, which clears the items.
  items = {"kept"};
  service.setError("newestdraw", "5", "x");
  EXPECT_FALSE(client.newestDrawItems(items));
  EXPECT_EQ(items, Texts{"kept"});
  EXPECT_EQ(client.lastError(), "earlier");
}

TEST_F(ClientTest, NewestIssue) {
  ASSERT_TRUE(initialize());
  struct Case {
    bool exchanged;
    int status;
    const char* body;
    const char* issue;
  } const cases[] = {
      {true, 200, "20261211041", "20261211041"},
      {true, 200, "", ""},
      {true, 404, "Not Found", ""},  // an error page is not an issue number
      {false, 0, "", ""},
  };
  // lastError is cleared before each case, so the check sees only what this call wrote: the
  // failure text when no issue came back, nothing otherwise.
  for (const Case& c : cases) {
    client.setLastError("");
    service.newestIssueReply =
        HttpReply{c.exchanged, c.status, c.body, static_cast<std::int64_t>(std::strlen(c.body)), ""};
    EXPECT_EQ(client.newestIssue(), c.issue) << c.status;
    EXPECT_EQ(client.lastError(), *c.issue == '\0' ? "最新期号获取失败!"_gbk : "") << c.status;
  }
}

}  // namespace
}  // namespace k3
