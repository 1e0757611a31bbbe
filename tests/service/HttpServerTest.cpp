/*
 * Drives the real HttpServer with DrawRequestHandler over a temporary SQLite store and talks to it
 * through TestConnection sockets on loopback. The fixture prepares a DrawFeed that fills the
 * shared DrawBoard, then builds a DrawService that serves a generated release file and signs calls
 * with fresh keys. Last it builds the server, whose handler factory joins the service and the
 * board. Later tests swap in small recording and counting handlers to check that one worker shares
 * its time among connections and client addresses, and how trusted proxies name the client behind
 * a request. Timing matters throughout: request and idle time-outs, sleeps and polling deadlines
 * decide what each test can observe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "data/DrawFormats.h"
#include "service/draws/DrawFeed.h"
#include "service/DrawRequestHandler.h"
#include "service/http/HttpServer.h"
#include "service/protocol/KeySecretFile.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;
using test::TestConnection;

// The real server on an ephemeral loopback port, over a temporary database.
class HttpServerTest : public ::testing::Test {
 protected:
  // Work is built in dependency order: store, feed, board contents, release file, service, then
  // server. Each step uses the one before it.
  void SetUp() override {
    std::string error;
    store_ = DrawStore::open(dir_.file("draws.db"), error);
    ASSERT_TRUE(store_) << error;
    FeedOptions options;
    // A fixed seed makes the feed's simulated history the same on every run.
    options.seed = 11;
    feed_ = std::make_unique<DrawFeed>(*store_, board_, options);
    // prepare fills board_ from unixNow(). The draw test later counts on at least 82 recent draws.
    ASSERT_TRUE(feed_->prepare(unixNow(), error)) << error;

    release_ = dir_.file("k3plan-1.5.exe");
    // The 921600 release bytes come from a seeded generator, so the download can be compared byte
    // for byte with no fixture file.
    std::mt19937 random(5);
    releaseBytes_.resize(921600);
    for (char& c : releaseBytes_) c = static_cast<char>(random());
    std::ofstream(release_, std::ios::binary) << releaseBytes_;
    ServiceSettings settings;
    settings.releasePath = release_;
    settings.announcedVersion = "1.5";
    service_ = std::make_unique<DrawService>(settings, keys_);

    ServerLimits limits;
    // The two time-outs are far enough apart that a test can sleep 600 ms, past the first and
    // short of the second.
    limits.requestTimeout = 400ms;
    limits.idleTimeout = 800ms;
    server_ = std::make_unique<HttpServer>(limits,
                                           [this] { return std::make_unique<DrawRequestHandler>(*service_, board_); });
    // Port 0 asks the system for a free port, and firstPort() reads back the one it picked.
    ASSERT_TRUE(server_->listen("127.0.0.1:0", error)) << error;
    // Two worker threads, so one connection that is waiting cannot hold up every other client.
    ASSERT_TRUE(server_->start(2, error)) << error;
    port_ = server_->firstPort();
    host_ = "127.0.0.1:" + std::to_string(port_);
  }

  std::string get(const std::string& path, const std::string& method = "GET") {
    return method + " " + path + " HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n";
  }
  // Content-Length is computed from the body, so the server reads exactly this body and nothing
  // more.
  std::string post(const std::string& body, const std::string& path = "/") {
    return "POST " + path + " HTTP/1.1\r\nHost: " + host_ +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }
  // Returns nullopt when sending fails. headOnly tells the reader to expect no body even though
  // Content-Length is set, as for a HEAD reply.
  std::optional<HttpReply> exchange(TestConnection& connection, const std::string& request, bool headOnly = false) {
    if (!connection.send(request)) return std::nullopt;
    return connection.read(headOnly);
  }
  // A whole call as the desktop program makes it: handshake, then the call, on fresh connections.
  std::string call(const std::string& request, const std::string& path = "/") {
    TestConnection handshake(port_);
    // The handshake returns a hex key in data. The regex captures it and decipherCallKey turns it
    // into the key that callBody uses for the second request.
    const auto keyReply = exchange(handshake, post("DATA=GETRAND?1765438123", path));
    EXPECT_TRUE(keyReply);
    if (!keyReply) return "";
    std::smatch match;
    EXPECT_TRUE(
        std::regex_match(keyReply->body, match, std::regex(R"re(\{"errcode":"0","msg":"","data":"([0-9A-F]+)"\})re")));
    TestConnection callConnection(port_);
    const auto reply = exchange(callConnection, post(test::callBody(request, decipherCallKey(match[1].str())), path));
    EXPECT_TRUE(reply);
    // On any failure, returns an empty string, which makes the caller's later checks fail.
    return reply ? reply->body : "";
  }

  // Members are destroyed in reverse order, so server_ goes first while service_ and board_, which
  // its handlers reference, still exist.
  test::TempDir dir_;
  std::unique_ptr<DrawStore> store_;
  DrawBoard board_;
  std::unique_ptr<DrawFeed> feed_;
  std::string release_, releaseBytes_;
  CallKeys keys_{makeKeySecret()};
  std::unique_ptr<DrawService> service_;
  std::unique_ptr<HttpServer> server_;
  std::uint16_t port_ = 0;
  std::string host_;
};

TEST_F(HttpServerTest, InitOverHttpPointsAtThisServer) {
  const std::string reply = call(R"({"rand":"4321","funname":"init","appid":"1401","param":[]})", "/appinit.php");
  ASSERT_EQ(reply.substr(0, 32), R"({"errcode":"0","msg":"","data":")");
  // 32 is the length of the fixed prefix before the data value. Subtracting 34 also drops the
  // closing quote and brace. The rand given in the call, 4321, is the value decryptReplyData uses.
  const std::string config = decryptReplyData(reply.substr(32, reply.size() - 34), 4321);
  // Every URL in the config is built from host_, so the desktop program is pointed back at this
  // server's ephemeral port.
  const std::string base = "http://" + host_ + "/";
  EXPECT_EQ(config,
            R"({"drawurl":")" + base + R"(","newphase":")" + base + R"(newphase","advert1":")" + base +
                R"(trend","advert2":"","version":"1.5","proupurl":")" + base +
                R"(download/k3plan-1.5.exe","seo":"江苏快3开奖数据服务：每日82期，08:40至22:10每10分钟开奖一次"})");
}

TEST_F(HttpServerTest, DrawCallsAndNewestIssueAgree) {
  const auto snapshot = board_.current();
  ASSERT_GE(snapshot->recent.size(), 82u);
  TestConnection connection(port_);
  const auto newest = exchange(connection, get("/newphase"));
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->status, 200);
  EXPECT_EQ(newest->header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(newest->body, snapshot->newestIssue);
  // The newest issue is the 8-character prefix followed by the 3-digit issue, 11 characters in
  // all.
  EXPECT_EQ(newest->body.size(), 11u);

  const std::string items = call(R"({"rand":"77","funname":"newestdraw","appid":"1401","param":[]})");
  const std::string data = decryptReplyData(items.substr(32, items.size() - 34), 77);
  // The offsets strip the 9-character opening up to the data value and the 2 closing characters.
  const auto parts = splitNewestDrawItems(data.substr(9, data.size() - 11));
  ASSERT_EQ(parts.size(), 8u) << data;
  // The first two fields of the newestdraw reply together give the same issue as /newphase.
  EXPECT_EQ(parts[0] + parts[1], newest->body);

  const std::string recent = call(R"({"rand":"1","funname":"select_draw","appid":"1401","param":["50"]})");
  // Line ends reach the reply escaped twice, once in the inner data and again in the outer JSON.
  EXPECT_NE(recent.find("\\\\r\\\\n"), std::string::npos);
  EXPECT_EQ(recent.substr(recent.size() - 5), "\\\"}\"}");
  DrawTable table;
  ASSERT_TRUE(buildDrawTable(extractRecentDrawsText(recent), table));
  EXPECT_EQ(table.rows(), 50);
  // Row 1 of the recent-draws table is the newest draw, the same issue that /newphase reports.
  EXPECT_EQ(table.cell(1, 1) + table.cell(1, 2), newest->body);
}

TEST_F(HttpServerTest, KeepAliveAndPipelinedRequestsAreAnsweredInOrder) {
  TestConnection connection(port_);
  // Four requests in one send. Replies must come back in the same order, one per request.
  ASSERT_TRUE(connection.send(get("/newphase") + get("/nothing") + get("/trend") + post("DATA=zz")));
  const auto first = connection.read(), second = connection.read(), third = connection.read(),
             fourth = connection.read();
  ASSERT_TRUE(first && second && third && fourth);
  EXPECT_EQ(first->body, board_.current()->newestIssue);
  EXPECT_EQ(second->status, 404);
  EXPECT_EQ(third->header("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(third->body.find("江苏快3 开奖走势"), std::string::npos);
  // A DATA value that is not hex gets an error in the JSON body, yet the connection is kept alive.
  EXPECT_EQ(fourth->body, R"({"errcode":"1","msg":"请求格式错误：DATA不是十六进制密文","data":""})");
  EXPECT_EQ(fourth->header("connection"), "keep-alive");
  // A stray line end after a request starts nothing: no time-out answer follows it.
  ASSERT_TRUE(connection.send("\r\n"));
  std::this_thread::sleep_for(600ms);  // beyond the request time-out, within the idle one
  const auto again = exchange(connection, get("/newphase"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

TEST_F(HttpServerTest, ARequestAfterAStrayLineEndIsAnsweredAtOnce) {
  // A client that ends its body with CR LF, then sends the next request on the same connection;
  // that request arrives in two parts, split at every place.
  const std::string first = post("DATA=GETRAND?1") + "\r\n";
  const std::string second = post("DATA=GETRAND?2");
  // Uses a fresh connection for every split point, so no state carries over between cuts.
  for (std::size_t cut = 0; cut < second.size(); ++cut) {
    TestConnection connection(port_);
    const auto firstReply = exchange(connection, first + second.substr(0, cut));
    ASSERT_TRUE(firstReply) << cut;
    EXPECT_EQ(firstReply->status, 200);
    // A server that counts bytes the request does not have waits until the request time-out and answers 408.
    ASSERT_TRUE(connection.send(second.substr(cut)));
    // The 5 s wait is far beyond the 400 ms request time-out, so a reply that waited for that
    // time-out shows up as 408 rather than as a missing read.
    const auto secondReply = connection.read(false, 5s);
    ASSERT_TRUE(secondReply) << cut;
    EXPECT_EQ(secondReply->status, 200) << "split at " << cut << ": " << secondReply->body;
    EXPECT_EQ(secondReply->body.substr(0, 14), R"({"errcode":"0")");
  }
}

TEST_F(HttpServerTest, DownloadsTheReleaseWithItsLength) {
  TestConnection connection(port_);
  // HEAD reports the full length and type but sends no body.
  const auto head = exchange(connection, get("/download/k3plan-1.5.exe", "HEAD"), true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("content-length"), "921600");
  EXPECT_EQ(head->header("content-type"), "application/octet-stream");
  const auto body = exchange(connection, get("/download/k3plan-1.5.exe"));  // same connection: HEAD sent no body
  ASSERT_TRUE(body);
  EXPECT_EQ(body->header("content-length"), "921600");
  EXPECT_TRUE(body->body == releaseBytes_);
  // Only the announced release is served. A name with any other version gets 404.
  const auto missing = exchange(connection, get("/download/k3plan-1.4.exe"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(HttpServerTest, ExpectContinueGetsAnInterimAnswer) {
  TestConnection connection(port_);
  const std::string body = "DATA=GETRAND?1";
  ASSERT_TRUE(connection.send("POST / HTTP/1.1\r\nHost: " + host_ + "\r\nExpect: 100-continue\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n"));
  // The server must send 100 before the body exists, or a client that waits for it would stall.
  const auto interim = connection.read();
  ASSERT_TRUE(interim);
  EXPECT_EQ(interim->status, 100);
  ASSERT_TRUE(connection.send(body));
  const auto reply = connection.read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body.substr(0, 14), R"({"errcode":"0")");
}

TEST_F(HttpServerTest, GarbageAndOversizedRequestsGetErrorsAndTheServerGoesOn) {
  struct Case {
    std::string bytes;
    int status;
    std::string bodyStart;
  } cases[] = {
      {"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 400, "400 Bad Request"},
      {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(10000, 'x') + "\r\n\r\n", 431, "431"},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'A'), 413,
       R"({"errcode":"1","msg":"请求过大)"},
      {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nDATA=\r\n0\r\n\r\n", 501,
       "{\"errcode\":\"1\""},
      {"GET / HTTP/3.0\r\nHost: a\r\n\r\n", 505, "505"},
      {std::string(20000, '\0'), 400, "400"},
  };
  // Each case uses a new connection. Every error must say "Connection: close" and the server must
  // really close within three seconds.
  for (const auto& c : cases) {
    TestConnection connection(port_);
    connection.send(c.bytes);
    const auto reply = connection.read();
    ASSERT_TRUE(reply) << c.status;
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->header("connection"), "close");
    EXPECT_EQ(reply->body.substr(0, c.bodyStart.size()), c.bodyStart);
    EXPECT_TRUE(connection.closedByServer(3s)) << c.status;
  }
  // A connection opened after all the failures is still served, so none of them stopped the
  // server.
  TestConnection after(port_);
  const auto reply = exchange(after, get("/newphase"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

TEST_F(HttpServerTest, ASilentOrSlowClientBlocksNobodyAndIsTimedOut) {
  TestConnection silent(port_), slow(port_);
  ASSERT_TRUE(silent.connected() && slow.connected());
  // A request line cut off mid-path keeps one connection waiting for more bytes.
  ASSERT_TRUE(slow.send("GET /newph"));
  TestConnection other(port_);
  const auto reply = exchange(other, get("/newphase"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  // Answered while the slow request is still waiting, not after its time-out.
  EXPECT_FALSE(slow.read(false, 0ms));
  EXPECT_EQ(slow.unread(), "");

  // The slow client gets 408 and is closed, while the silent one, which never sent a byte, is
  // closed without any reply.
  const auto timedOut = slow.read(false, 3s);  // the half request: 408 after the request time-out
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(timedOut->status, 408);
  EXPECT_TRUE(slow.closedByServer(3s));
  EXPECT_TRUE(silent.closedByServer(3s));  // the idle one: closed without a word
  EXPECT_EQ(silent.unread(), "");
}

TEST_F(HttpServerTest, ConcurrentClientsFromOneAddressNeverMixKeys) {
  constexpr int kClients = 24;
  std::vector<std::future<std::string>> results;
  for (int i = 0; i < kClients; ++i) {
    // Each thread does its own handshake and call with its own rand. A key mixed up between two
    // clients would fail to decrypt, and the prefix check would catch it.
    results.push_back(std::async(std::launch::async, [this, i] {
      const int rand = 100 + i;
      const std::string reply =
          call(R"({"rand":")" + std::to_string(rand) + R"(","funname":"newestdraw","appid":"1401","param":[]})");
      // A reply too short to hold the envelope is returned as is, so the failed check prints it.
      if (reply.size() < 35) return reply;
      return decryptReplyData(reply.substr(32, reply.size() - 34), rand);
    }));
  }
  for (auto& result : results) EXPECT_EQ(result.get().substr(0, 9), R"({"data":")");
}

TEST_F(HttpServerTest, ResultsRecordedByTheOperatorAppearAtOnce) {
  const Draw newest = board_.current()->recent.front();
  // The draw scheduled after the newest one on the board gets written by a second, separate store
  // connection, as an operator would write it.
  const auto next = scheduledNextAfter(newest);
  ASSERT_TRUE(next);
  std::string error;
  auto operatorStore = DrawStore::open(dir_.file("draws.db"), error);
  ASSERT_TRUE(
      operatorStore->put(Draw{next->prefix, std::stoi(next->issue), next->drawTime, {2, 5, 6}}, DrawSource::kOfficial));
  // One feed step reads the new row into the board, and /newphase reports it at once.
  feed_->step(unixNow());
  TestConnection connection(port_);
  const auto reply = exchange(connection, get("/newphase"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, next->prefix + next->issue);
}

}  // namespace
}  // namespace k3::drawd

namespace k3::drawd {
namespace {

// Answers every GET with its path, slowly, and records the order in which paths came.
class RecordingHandler : public RequestHandler {
 public:
  // Shares the caller's vector and mutex so the test can read the order after the server's worker
  // has written it.
  explicit RecordingHandler(std::vector<std::string>& order, std::mutex& mutex) : order_(order), mutex_(mutex) {}
  HttpResponse respond(const HttpRequest& request, const Peer&) override {
    // 2 ms per request keeps the burst of 100 busy for about 200 ms, long enough for the second
    // connection to arrive mid-burst.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard lock(mutex_);
    order_.push_back(request.path);
    HttpResponse response;
    response.contentType = kTextPlain;
    response.body = request.path;
    return response;
  }
  // These two overrides return default responses and are not reached in this test.
  HttpResponse rejectMalformed(const HttpParseResult&) override { return {}; }
  HttpResponse timedOut() override { return {}; }

 private:
  std::vector<std::string>& order_;
  std::mutex& mutex_;
};

TEST(HttpServerFairness, APipeliningConnectionTakesTurnsWithOthers) {
  std::vector<std::string> order;
  std::mutex mutex;
  HttpServer server(ServerLimits{}, [&] { return std::make_unique<RecordingHandler>(order, mutex); });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1:0", error)) << error;
  // With one worker, the only way the modest request can be answered early is if the worker takes
  // turns between connections.
  ASSERT_TRUE(server.start(1, error)) << error;  // one worker: both connections share it

  TestConnection greedy(server.firstPort()), modest(server.firstPort());
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += "GET /greedy HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(greedy.send(burst));  // 100 requests of 2 ms each
  // After 20 ms the greedy connection has dozens of requests left, so the modest one arrives while
  // it still has a backlog.
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(modest.send("GET /modest HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto reply = modest.read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "/modest");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(greedy.read()) << i;  // and the greedy one gets all its answers, in order
  std::lock_guard lock(mutex);
  // Position in the handler's order, counted from 0. Anything under 40 means the modest request
  // did not wait for the whole burst.
  const auto at = std::find(order.begin(), order.end(), "/modest") - order.begin();
  // Answered after a few turns of the greedy connection, not after all of its hundred.
  EXPECT_LT(at, 40) << "answered as request " << at;
}

// Answers every request after a little work, and counts the requests of each client address.
class CountingHandler : public RequestHandler {
 public:
  HttpResponse respond(const HttpRequest&, const Peer& peer) override {
    // 50 µs of work per request keeps the server the busy side.
    std::this_thread::sleep_for(std::chrono::microseconds(50));  // the server, not the client, is the bottleneck
    std::lock_guard lock(mutex_);
    // peer.address is the client as the server resolved it, taken from a trusted proxy's headers
    // or else from the socket.
    ++answered_[peer.address];
    ++total_;
    HttpResponse response;
    response.contentType = kTextPlain;
    response.body = "ok";
    return response;
  }
  HttpResponse rejectMalformed(const HttpParseResult&) override { return {}; }
  HttpResponse timedOut() override { return {}; }

  int total() {
    std::lock_guard lock(mutex_);
    return total_;
  }
  int answered(const std::string& address) {
    std::lock_guard lock(mutex_);
    return answered_[address];
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> answered_;
  int total_ = 0;
};

// A non-blocking connection to the server from the given loopback address.
UniqueFd connectFrom(const char* source, std::uint16_t port) {
  // Non-blocking, so connect normally returns EINPROGRESS, which counts as success here. The test
  // then polls the socket.
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source, &local.sin_addr);
  // Binding to the given source first is what gives the server distinct peer addresses on
  // loopback. An empty fd returned on failure shows up in the validity check later.
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return {};
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS) return {};
  return fd;
}

// One client on one connection beside another on fifty, straight or through a proxy; every
// request also names a client in X-Forwarded-For, which only a trusted proxy may do.
struct FairnessCase {
  // Each case names two socket sources, two X-Forwarded-For values and the two client addresses
  // the server should count for them.
  const char* name;
  std::vector<std::string> trustedProxies;
  const char* sourceOfOne;
  const char* sourceOfMany;
  const char* forwardedOne;
  const char* forwardedMany;
  // The one-connection client's address as the handler should record it.
  const char* clientOne;  // the client addresses the server should count
  const char* clientMany;
};

// gtest uses this overload to print the case by name.
void PrintTo(const FairnessCase& test, std::ostream* out) { *out << test.name; }

class HttpServerFairnessTest : public ::testing::TestWithParam<FairnessCase> {};

TEST_P(HttpServerFairnessTest, AClientOnManyConnectionsGetsNoMoreThanAClientOnOne) {
  const FairnessCase& test = GetParam();
  CountingHandler* counter = nullptr;
  ServerLimits limits;
  limits.trustedProxies = test.trustedProxies;
  HttpServer server(limits, [&] {
    auto handler = std::make_unique<CountingHandler>();
    counter = handler.get();
    return handler;
  });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1:0", error)) << error;
  ASSERT_TRUE(server.start(1, error)) << error;  // one worker: every connection shares it

  // Each connection keeps its pipe full of requests.
  std::vector<UniqueFd> connections;
  // Index 0 is the single connection of one client and indexes 1 to 50 belong to the other. Each
  // stream repeats its request 256 times.
  std::vector<std::string> requests(51);
  for (int i = 0; i < 51; ++i) {
    connections.push_back(connectFrom(i == 0 ? test.sourceOfOne : test.sourceOfMany, server.firstPort()));
    for (int r = 0; r < 256; ++r) {
      requests[i] += std::string("GET / HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: ") +
                     (i == 0 ? test.forwardedOne : test.forwardedMany) + "\r\n\r\n";
    }
  }
  for (const UniqueFd& fd : connections) ASSERT_TRUE(fd.valid()) << std::strerror(errno);
  std::vector<std::size_t> sent(connections.size(), 0);
  std::vector<pollfd> polled(connections.size());
  char sink[65536];
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Loops until 4000 requests have been answered or 20 s have passed. counter was set when the
  // server built its handler.
  while (counter->total() < 4000 && std::chrono::steady_clock::now() < deadline) {
    for (std::size_t i = 0; i < connections.size(); ++i) polled[i] = {connections[i].get(), POLLIN | POLLOUT, 0};
    ASSERT_GE(::poll(polled.data(), polled.size(), 100), 0);
    for (std::size_t i = 0; i < connections.size(); ++i) {
      if (polled[i].revents & POLLIN) {
        // Replies are drained and discarded so the server never stalls on a full socket.
        while (::read(connections[i].get(), sink, sizeof sink) > 0) {
        }
      }
      if (polled[i].revents & POLLOUT) {
        const std::string& stream = requests[i];
        const ssize_t n = ::send(connections[i].get(), stream.data() + sent[i], stream.size() - sent[i], MSG_NOSIGNAL);
        // The offset wraps to the start of the stream, so each connection resends its 256 requests
        // again and again and never runs dry.
        if (n > 0) sent[i] = (sent[i] + static_cast<std::size_t>(n)) % stream.size();
      }
    }
  }
  const int one = counter->answered(test.clientOne), many = counter->answered(test.clientMany);
  // Answers must go to the two expected client addresses. Others would mean the server named the
  // clients differently.
  ASSERT_GE(one + many, 4000) << "answered for other clients, or too little in 20 s: " << counter->total();
  // Both clients always have requests waiting, so each should get about half: allow 2:1 either way.
  EXPECT_GE(2 * one, many) << "one connection: " << one << " answers, fifty connections: " << many;
  EXPECT_GE(2 * many, one) << "one connection: " << one << " answers, fifty connections: " << many;
}

INSTANTIATE_TEST_SUITE_P(
    , HttpServerFairnessTest,
    ::testing::Values(
        // The headers come from the clients themselves: the server goes by the socket's address.
        FairnessCase{"Direct", {}, "127.0.0.1", "127.0.0.2", "10.0.0.1", "10.0.0.1", "127.0.0.1", "127.0.0.2"},
        // All through one proxy; the last entry is the one the proxy added.
        FairnessCase{"BehindATrustedProxy", {"127.0.0.0/8"}, "127.0.0.1", "127.0.0.1", "10.0.0.2, 10.0.0.1",
                     "10.0.0.1, 10.0.0.2", "10.0.0.1", "10.0.0.2"}),
    [](const ::testing::TestParamInfo<FairnessCase>& info) { return std::string(info.param.name); });

// Which client a request names, by where it came from and what it says.
struct NamedClientCase {
  const char* name;
  const char* realIp;
  const char* forwardedFor;
  // An empty string stands for a request that names no client.
  const char* client;  // "" when it names none
};

TEST(TrustedProxiesTest, RangesAndTheClientARequestNames) {
  TrustedProxies proxies;
  // add takes a single address or a CIDR range, for IPv4 or IPv6.
  EXPECT_TRUE(proxies.add("127.0.0.1"));
  EXPECT_TRUE(proxies.add("10.1.0.0/16"));
  EXPECT_TRUE(proxies.add("fd00::/8"));
  // A /0 range covers every IPv4 address.
  EXPECT_TRUE(proxies.add("0.0.0.0/0") && proxies.contains("8.8.8.8"));
  // Refused: empty strings, host names, prefixes longer than the address (33 for IPv4, 129 for
  // IPv6), an empty or non-numeric prefix, and a second slash.
  for (const char* bad : {"", "localhost", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x", "::1/129", "10.0.0.0/8/8"}) {
    EXPECT_FALSE(TrustedProxies().add(bad)) << bad;
  }
  const TrustedProxies trusted({"127.0.0.1", "10.1.0.0/16", "fd00::/8", "10.2.3.4/31"});
  for (const char* inside : {"127.0.0.1", "10.1.0.0", "10.1.255.255", "fd12::1", "10.2.3.4", "10.2.3.5"}) {
    EXPECT_TRUE(trusted.contains(inside)) << inside;
  }
  // ::1 falls outside fd00::/8, and a non-address is never contained.
  for (const char* outside : {"127.0.0.2", "10.2.0.1", "10.2.3.6", "fe80::1", "::1", "not an address"}) {
    EXPECT_FALSE(trusted.contains(outside)) << outside;
  }
  for (const NamedClientCase& test : {
           // As the cases show: a valid, trimmed X-Real-IP wins; otherwise X-Forwarded-For is read
           // from the right, skipping trusted proxies. If every entry is trusted, the leftmost is
           // named. A malformed entry reached before any untrusted one names no client, so entries
           // left of it count for nothing.
           NamedClientCase{"real ip first", "203.0.113.9", "198.51.100.1", "203.0.113.9"},
           NamedClientCase{"real ip padded", " 203.0.113.9 ", "", "203.0.113.9"},
           NamedClientCase{"bad real ip: forwarded", "nonsense", "198.51.100.1", "198.51.100.1"},
           NamedClientCase{"last entry", "", "198.51.100.7, 198.51.100.1", "198.51.100.1"},
           NamedClientCase{"our proxies skipped", "", "198.51.100.7, 198.51.100.1, 10.1.2.3, 127.0.0.1", "198.51.100.1"},
           NamedClientCase{"all ours: the first", "", "10.1.0.9, 127.0.0.1", "10.1.0.9"},
           NamedClientCase{"forged left of a bad entry", "", "1.2.3.4, junk, 10.1.0.1", ""},
           NamedClientCase{"none", "", "", ""},
           NamedClientCase{"v6", "", "2001:db8::1", "2001:db8::1"},
       }) {
    HttpRequest request;
    request.realIp = test.realIp;
    request.forwardedFor = test.forwardedFor;
    EXPECT_EQ(trusted.clientOf(request), test.client) << test.name;
  }
}

// Behind a trusted proxy the cap of connections per address applies to each client the proxy
// names; a peer that is no trusted proxy counts as itself whatever it writes.
TEST(HttpServerProxyTest, BehindATrustedProxyTheCapAppliesToEachClient) {
  CountingHandler* counter = nullptr;
  std::mutex handlersMutex;
  ServerLimits limits;
  // The cap of 2 is per client address, which behind the trusted proxy means the address the proxy
  // names.
  limits.maxConnectionsPerAddress = 2;
  limits.trustedProxies = TrustedProxies({"127.0.0.1"});
  std::vector<std::string> log;
  std::mutex logMutex;
  HttpServer server(
      limits,
      [&] {
        // The factory may run on a server thread, so setting counter is guarded.
        std::lock_guard lock(handlersMutex);
        auto handler = std::make_unique<CountingHandler>();
        counter = handler.get();
        return handler;
      },
      [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        log.push_back(line);
      });
  std::string error;
  ASSERT_TRUE(server.listen("127.0.0.1:0", error)) << error;
  ASSERT_TRUE(server.start(1, error)) << error;
  const auto ask = [&](test::TestConnection& connection, const std::string& headers) {
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(connection.send("GET / HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n"));
    const auto reply = connection.read();
    return reply ? reply->status : 0;
  };
  // Two clients through the proxy; the first holds its two connections.
  std::vector<std::unique_ptr<test::TestConnection>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<test::TestConnection>(server.firstPort(), "127.0.0.1"));
    EXPECT_EQ(ask(*held.back(), "X-Real-IP: 10.0.0.2\r\n"), 200);
  }
  test::TestConnection third(server.firstPort(), "127.0.0.1");
  EXPECT_EQ(ask(third, "X-Forwarded-For: 10.0.0.2\r\n"), 503);
  test::TestConnection other(server.firstPort(), "127.0.0.1");
  EXPECT_EQ(ask(other, "X-Forwarded-For: 10.0.0.9, 10.0.0.3\r\n"), 200);
  EXPECT_EQ(ask(other, "X-Real-IP: 10.0.0.3\r\n"), 200);  // its next request: the same client
  // The proxy's own connections are not capped as one address.
  std::vector<std::unique_ptr<test::TestConnection>> more;
  for (int i = 0; i < 3; ++i) {
    more.push_back(std::make_unique<test::TestConnection>(server.firstPort(), "127.0.0.1"));
    EXPECT_EQ(ask(*more.back(), "X-Real-IP: 10.0.1." + std::to_string(i) + "\r\n"), 200);
  }
  // An untrusted peer's header is not believed: it is counted, and answered, as itself.
  test::TestConnection forged(server.firstPort(), "127.0.0.4");
  EXPECT_EQ(ask(forged, "X-Real-IP: 10.0.0.2\r\nX-Forwarded-For: 10.0.0.2\r\n"), 200);
  EXPECT_EQ(counter->answered("127.0.0.4"), 1);
  EXPECT_EQ(counter->answered("10.0.0.2"), 2);
  EXPECT_EQ(counter->answered("10.0.0.3"), 2);
  // A client whose connection closes gets its share back.
  held.pop_back();
  // The pause gives the server time to notice the close and release the slot.
  std::this_thread::sleep_for(100ms);
  test::TestConnection again(server.firstPort(), "127.0.0.1");
  EXPECT_EQ(ask(again, "X-Real-IP: 10.0.0.2\r\n"), 200);
  server.stop();
  std::lock_guard lock(logMutex);
  // The refusal was logged with the client address the proxy named.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("refusing connections from 10.0.0.2 ") != std::string::npos;
  }));
}

}  // namespace
}  // namespace k3::drawd
