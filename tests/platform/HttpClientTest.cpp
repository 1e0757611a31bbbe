// What the program relies on from HTTP, checked against the real client of each build and a
// scripted server on the loopback interface: every framing of a reply, the exact request,
// and that no server, however broken or slow, holds a call beyond its time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "tests/platform/CompressedBytes.h"
#include "tests/platform/MakeHttpClient.h"
#include "tests/platform/TestHttpServer.h"

namespace k3::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// For exchanges that should succeed: a failure there is slow but plain.
constexpr HttpTimeouts kPatient{5000, 10000};
// For the tests of the time-outs themselves.
constexpr HttpTimeouts kQuick{300, 300};
// Far beyond the time-outs above, far below "forever".
constexpr milliseconds kGenerousBound{5000};

// Measures with steady_clock, which never jumps with changes to the wall clock, so the time bounds
// in the tests hold.
milliseconds timeOf(const std::function<void()>& call) {
  const auto start = steady_clock::now();
  call();
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
}

// contentLength is -1 in every case whose reply has no Content-Length header: chunked, until
// close, and 204.
struct ReplyCase {
  const char* name;
  ScriptedReply script;
  int status;
  std::string body;
  std::int64_t contentLength;
};

// Each case gets a new server and a new client, so no connection or state carries from one case to
// the next.
TEST(HttpClientTest, GetReadsTheBodyInEveryFraming) {
  const std::string binary("\0\xFF\r\n\x1A\x80", 6);
  // In the "in pieces" cases the header is split in the middle of a name and a chunk line is split
  // between CR and LF, 50 ms apart, so the parser must keep reading across partial arrivals. The
  // last case is 1 MiB plus 3 bytes of 'x', made by the server as filler.
  const ReplyCase cases[] = {
      {"length", replyOf("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"), 200, "hello", 5},
      // The client must stop at the length, not wait for the server to hang up.
      {"length, connection kept", keptOpen("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), 200, "ok", 2},
      {"length, in pieces",
       ScriptedReply{.pieces = {"HTTP/1.1 200 OK\r\nContent-", "Length: 11\r\n\r\nhel", "lo world"}, .pauseMs = 50},
       200, "hello world", 11},
      {"length, binary", replyOf("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n" + binary), 200, binary, 6},
      {"length zero", keptOpen("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), 200, "", 0},
      {"chunked, extension and trailer",
       keptOpen("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n"),
       200, "hello world", -1},
      {"chunked, upper-case size",
       keptOpen("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n"), 200, "0123456789",
       -1},
      {"chunked, in pieces",
       ScriptedReply{.pieces = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r", "\nabc\r\n", "0\r\n\r\n"},
                     .pauseMs = 50},
       200, "abc", -1},
      {"until close", replyOf("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end"), 200, "to the end", -1},
      {"until close, HTTP/1.0", replyOf("HTTP/1.0 200 OK\r\n\r\n20240101001"), 200, "20240101001", -1},
      {"not found, with a body", replyOf("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nno such x"), 404,
       "no such x", 9},
      {"server error", replyOf("HTTP/1.1 500 Internal Server Error\r\n\r\nboom"), 500, "boom", -1},
      {"no content", keptOpen("HTTP/1.1 204 No Content\r\n\r\n"), 204, "", -1},
      {"one mebibyte",
       ScriptedReply{.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 1048579\r\n\r\n"}, .fillerBytes = 1048579}, 200,
       std::string(1048579, 'x'), 1048579},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.script);
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/newest"));
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.contentLength, c.contentLength);
  }
}

// A failed exchange must also leave the body empty: nothing of a short body or of a refused length
// comes back.
TEST(HttpClientTest, BrokenRepliesFailTheExchange) {
  const std::pair<const char*, ScriptedReply> cases[] = {
      {"closed without a reply", replyOf("")},
      {"cut off in a length body", replyOf("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello")},
      {"length beyond the limit", replyOf("HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\nhello")},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    TestHttpServer server(script);
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/"));
    EXPECT_FALSE(reply.exchanged);
    EXPECT_EQ(reply.body, "");
  }
}

// The body has no length and runs to one byte past 64 MiB; the limit also applies to bodies read
// until the server hangs up.
TEST(HttpClientTest, BodyBeyondTheLimitFailsTheExchange) {
  TestHttpServer server(
      ScriptedReply{.pieces = {"HTTP/1.1 200 OK\r\n\r\n"}, .fillerBytes = (std::size_t{64} << 20) + 1});
  const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/"));
  EXPECT_FALSE(reply.exchanged);
  EXPECT_EQ(reply.body, "");
}

TEST(HttpClientTest, PostSendsTheBodyAndTheHeadersAsGiven) {
  const HttpHeaders headers = {
      {"Accept", "*/*"},
      {"Accept-Language", "zh-CN"},
      {"User-Agent", "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Accept-Encoding", "deflate"},
      {"Connection", "Keep-Alive"},
      {"Cache-Control", "no-cache"},
  };
  // The body holds NUL and bytes above 0x7F, and it is 11 + 7 = 18 bytes long, so the request must
  // state Content-Length 18.
  const std::string body = "DATA=0A1B2C" + std::string("\0\xFF\x80 %&=", 7);
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nanswer!"));

  const HttpReply reply = makeHttpClient(kPatient)->post(server.url("/api/k3?x=1"), headers, body);

  EXPECT_TRUE(reply.exchanged);
  EXPECT_EQ(reply.body, "answer!");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/k3?x=1");
  EXPECT_EQ(request.version, "HTTP/1.1");
  EXPECT_EQ(request.body, body);
  // Each header given arrives exactly once with its value unchanged; a client that added its own
  // value for any of them would give two.
  for (const auto& [name, value] : headers) {
    EXPECT_EQ(request.values(name), std::vector<std::string>{value}) << name;
  }
  // Host carries the port because the test server never listens on the default port 80.
  EXPECT_EQ(request.values("Host"), std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
  EXPECT_EQ(request.values("Content-Length"), std::vector<std::string>{std::to_string(body.size())});
  // The body is sent with a stated length, never chunked.
  EXPECT_TRUE(request.values("Transfer-Encoding").empty());
}

// Even with no body and no headers, the client states a length of zero and supplies its own
// User-Agent.
TEST(HttpClientTest, PostWithoutBodyOrHeadersStatesLengthZero) {
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_TRUE(makeHttpClient(kPatient)->post(server.url("/"), {}, "").exchanged);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].values("Content-Length"), std::vector<std::string>{"0"});
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[0].values("User-Agent").size(), 1u);  // some servers refuse requests without one
}

TEST(HttpClientTest, RequestsAskForThePathAndQueryOfTheAddress) {
  struct TargetCase {
    const char* method;
    const char* urlTail;
    const char* target;
  };
  // The empty tail becomes "/", and a fragment never goes to the server.
  const TargetCase cases[] = {
      {"GET", "/k3/newest.txt?game=js&t=1", "/k3/newest.txt?game=js&t=1"},
      {"GET", "", "/"},
      {"GET", "/page#top", "/page"},
      {"HEAD", "/download/k3.exe", "/download/k3.exe"},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.urlTail);
    TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    const auto client = makeHttpClient(kPatient);
    const std::string url = server.url(c.urlTail);
    // The client is made once per case; only the method named by the case is called.
    EXPECT_TRUE((std::string(c.method) == "GET" ? client->get(url) : client->head(url)).exchanged);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(requests[0].body, "");
  }
}

// HEAD gets the length from the header and no body; the time bound shows the client did not wait
// for the 921600 bytes that never come.
TEST(HttpClientTest, HeadReadsTheLengthAndNoBody) {
  // The server keeps the connection: a client that waited for the 921600 bytes would time out.
  TestHttpServer server(keptOpen("HTTP/1.1 200 OK\r\nContent-Length: 921600\r\n\r\n"));
  HttpReply reply;
  const auto took = timeOf([&] { reply = makeHttpClient(kPatient)->head(server.url("/k3.exe")); });
  EXPECT_TRUE(reply.exchanged);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentLength, 921600);
  EXPECT_EQ(reply.body, "");
  EXPECT_LT(took, kGenerousBound);
}

// The server's clock comes back as the Date header states it, from the reply that answers the
// call (not from a redirect on the way), and "" from a server that sends none.
TEST(HttpClientTest, TheDateHeaderComesBackAsSent) {
  const std::string date = "Fri, 11 Dec 2026 08:00:00 GMT";
  const struct {
    const char* name;
    std::vector<ScriptedReply> script;
    std::string date;
  } cases[] = {
      {"date", {replyOf("HTTP/1.1 200 OK\r\nDate:  " + date + " \r\nContent-Length: 2\r\n\r\nok")}, date},
      {"no date", {replyOf("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}, ""},
      {"error status", {replyOf("HTTP/1.1 503 Busy\r\nDate: " + date + "\r\nContent-Length: 0\r\n\r\n")}, date},
      {"after a redirect",
       {replyOf("HTTP/1.1 302 Moved\r\nLocation: /new\r\nDate: Thu, 10 Dec 2026 08:00:00 GMT\r\n"
                "Connection: close\r\nContent-Length: 0\r\n\r\n"),
        replyOf("HTTP/1.1 200 OK\r\nDate: " + date + "\r\nContent-Length: 2\r\n\r\nok")},
       date},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.script);
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/newphase"));
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.date, c.date);
  }
}

// The scripted server hangs up after each reply; saying so keeps a client from sending the
// next request of the chain on a connection that is closing under it.
std::string redirectTo(int status, const std::string& location) {
  // Content-Length 5 is the length of "moved", the body every redirect carries.
  return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
         "\r\nConnection: close\r\nContent-Length: 5\r\n\r\nmoved";
}

// 307 and 308 repeat the POST with its body; 301, 302 and 303 turn it into a GET with no body. The
// 308 case gives a relative location, "new?x=1", which resolved against "/old" becomes "/new?x=1".
TEST(HttpClientTest, RedirectsAreFollowedWithTheRequestTheirStatusAsks) {
  struct Case {
    int status;
    const char* location;
    const char* method;  // of the second request
    const char* body;
  };
  const Case cases[] = {
      {307, "/new?x=1", "POST", "DATA=GETRAND?1"},
      {308, "new?x=1", "POST", "DATA=GETRAND?1"},
      {301, "/new?x=1", "GET", ""},
      {302, "/new?x=1", "GET", ""},
      {303, "/new?x=1", "GET", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestHttpServer server(
        {replyOf(redirectTo(c.status, c.location)), replyOf("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    const HttpReply reply = makeHttpClient(kPatient)->post(
        server.url("/old"), {{"Content-Type", "application/x-www-form-urlencoded"}}, "DATA=GETRAND?1");
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, c.method);
    EXPECT_EQ(requests[1].target, "/new?x=1");
    EXPECT_EQ(requests[1].body, c.body);
    // The form's type goes with its body.
    EXPECT_EQ(requests[1].values("Content-Type").size(), std::string(c.body).empty() ? 0u : 1u);
  }
}

TEST(HttpClientTest, RedirectToAnotherServerIsFollowed) {
  TestHttpServer target(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n20261212041"));
  TestHttpServer moved(replyOf(redirectTo(301, target.url("/newphase"))));
  const HttpReply reply = makeHttpClient(kPatient)->get(moved.url("/newphase.php"));
  EXPECT_TRUE(reply.exchanged);
  EXPECT_EQ(reply.body, "20261212041");
  ASSERT_EQ(target.requests().size(), 1u);
  // The Host header names the server the redirect leads to, with its own port, not the first
  // server.
  EXPECT_EQ(target.requests()[0].values("Host"),
            std::vector<std::string>{"127.0.0.1:" + std::to_string(target.port())});
}

// Traced: with 5 redirects the requests are "/" and "/hop1" to "/hop5", six in all, and the sixth
// is answered "ok"; with 6 the sixth request gets one more redirect, to "/hop6", which is never
// requested, and the call fails with an empty body.
TEST(HttpClientTest, FiveRedirectsAreFollowedASixthFailsTheCall) {
  for (const int redirects : {5, 6}) {
    SCOPED_TRACE(redirects);
    std::vector<ScriptedReply> script;
    for (int i = 1; i <= redirects; ++i) script.push_back(replyOf(redirectTo(302, "/hop" + std::to_string(i))));
    script.push_back(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    TestHttpServer server(script);
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/"));
    EXPECT_EQ(reply.exchanged, redirects == 5);
    EXPECT_EQ(reply.body, redirects == 5 ? "ok" : "");
    EXPECT_EQ(server.requests().size(), 6u);  // never a seventh
  }
}

TEST(HttpClientTest, RedirectsThatCannotBeFollowed) {
  // A redirect to a scheme we do not speak fails the call; one without a Location is the answer.
  TestHttpServer elsewhere(replyOf(redirectTo(302, "ftp://127.0.0.1/file")));
  // The redirect reply is read, and the ftp location is refused without any further request.
  EXPECT_FALSE(makeHttpClient(kPatient)->get(elsewhere.url("/")).exchanged);
  EXPECT_EQ(elsewhere.requests().size(), 1u);

  // A 302 without a Location header is returned as the answer, status and body included.
  TestHttpServer nowhere(replyOf("HTTP/1.1 302 Found\r\nContent-Length: 5\r\n\r\nmoved"));
  const HttpReply reply = makeHttpClient(kPatient)->get(nowhere.url("/"));
  EXPECT_TRUE(reply.exchanged);
  EXPECT_EQ(reply.status, 302);
  EXPECT_EQ(reply.body, "moved");
}

TEST(HttpClientTest, CompressedRepliesAreDecoded) {
  const std::string page = "<html>" + std::string(5000, 'k') + "</html>";
  // "deflate" is tried both with the zlib wrapper and as raw deflate, so the client must accept
  // either form under that name.
  const std::pair<const char*, std::string> cases[] = {
      {"gzip", compressed(page, Wrapper::Gzip)},
      {"deflate", compressed(page, Wrapper::Zlib)},
      {"deflate", compressed(page, Wrapper::Raw)},
  };
  for (const auto& [coding, bytes] : cases) {
    SCOPED_TRACE(coding);
    TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Encoding: " + std::string(coding) +
                                  "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes));
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/trend"));
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.body, page);
    // contentLength reports the decoded size of the page, not the number of compressed bytes sent.
    EXPECT_EQ(reply.contentLength, static_cast<std::int64_t>(page.size()));
    // Asked for, as the caller named no codings.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].values("Accept-Encoding"), std::vector<std::string>{"gzip, deflate"});
  }
  // Chunked and compressed, in answer to a caller that asked for deflate itself.
  const std::string deflated = compressed(page, Wrapper::Zlib);
  std::ostringstream chunked;
  chunked << "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n"
          << std::hex << deflated.size() << "\r\n"
          << deflated << "\r\n0\r\n\r\n";
  TestHttpServer server(keptOpen(chunked.str()));
  const HttpReply reply = makeHttpClient(kPatient)->post(server.url("/"), {{"Accept-Encoding", "deflate"}}, "DATA=x");
  EXPECT_EQ(reply.body, page);
  // A caller that names its own codings keeps them: the client adds nothing to "deflate".
  EXPECT_EQ(server.requests()[0].values("Accept-Encoding"), std::vector<std::string>{"deflate"});
}

TEST(HttpClientTest, CompressedRepliesThatCannotBeReadFailTheExchange) {
  const std::string gzip = compressed(std::string(1000, 'k'), Wrapper::Gzip);
  // br was never asked for, the "gzip" bytes are not gzip, and the cut-off stream has no length,
  // so it ends when the server hangs up halfway through the compressed data.
  const std::pair<const char*, std::string> cases[] = {
      {"a coding we never asked for", "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 4\r\n\r\nabcd"},
      {"gzip that is none", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd"},
      {"gzip cut short", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzip.substr(0, gzip.size() / 2)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TestHttpServer server(replyOf(bytes));
    const HttpReply reply = makeHttpClient(kPatient)->get(server.url("/"));
    EXPECT_FALSE(reply.exchanged);
    EXPECT_EQ(reply.body, "");
  }
}

TEST(HttpClientTest, OneClientMakesExchangesOneAfterAnother) {
  // The server hangs up after every reply without saying so in advance: a client that keeps
  // connections for the next request must notice and connect again.
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  const auto client = makeHttpClient(kPatient);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Alternates GET, POST, GET through one client, so a connection kept after one method must
    // serve the other.
    const HttpReply reply = i % 2 == 0 ? client->get(server.url("/")) : client->post(server.url("/"), {}, "x");
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.body, "ok");
  }
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(HttpClientTest, SlowServersEndTheCallAtTheReplyTimeout) {
  // 500 one-byte pieces 20 ms apart take about 10 seconds, each gap well under the 300 ms
  // time-out; a time-out that restarted on every byte would run past kGenerousBound, so the reply
  // time-out must cover the whole reply.
  std::vector<std::string> dribbledBody(500, "x");
  dribbledBody.insert(dribbledBody.begin(), "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
  const std::pair<const char*, ScriptedReply> cases[] = {
      {"never answers", silence()},
      {"sends the head, then nothing", keptOpen("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel")},
      {"a byte of body now and then", ScriptedReply{.pieces = dribbledBody, .pauseMs = 20, .hangUp = false}},
  };
  for (const auto& [name, script] : cases) {
    SCOPED_TRACE(name);
    TestHttpServer server(script);
    HttpReply reply;
    const auto took = timeOf([&] { reply = makeHttpClient(kQuick)->get(server.url("/")); });
    EXPECT_FALSE(reply.exchanged);
    EXPECT_LT(took, kGenerousBound);
    // It did wait for the reply: the request arrived and the time-out, not an error, ended it.
    EXPECT_EQ(server.requests().size(), 1u);
    // With replyMs at 300 the lower bound is 200 ms, a margin for timer slack while still ruling
    // out an immediate failure.
    EXPECT_GE(took, milliseconds(kQuick.replyMs * 2 / 3));
  }
}

// A refused connection must fail promptly, not wait out the time-outs.
TEST(HttpClientTest, RefusedConnectionFailsTheExchange) {
  const RefusingPort port;
  HttpReply reply;
  const auto took = timeOf([&] { reply = makeHttpClient(kQuick)->post(port.url("/"), {}, "DATA=GETRAND?"); });
  EXPECT_FALSE(reply.exchanged);
  EXPECT_LT(took, kGenerousBound);
}

TEST(HttpClientTest, UnusableAddressesFailWithoutARequest) {
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  const std::string port = std::to_string(server.port());
  // In order: empty, no scheme, an unsupported scheme, empty host, empty host with a path, a port
  // above 65535, a port that is not a number, and a host name that cannot resolve.
  const std::string urls[] = {
      "",
      "127.0.0.1:" + port + "/",
      "ftp://127.0.0.1:" + port + "/",
      "http://",
      "http:///path",
      "http://127.0.0.1:99999/",
      "http://127.0.0.1:port/",
      // A name that no resolver knows: the look-up fails within the connect time.
      "http://no-such-host.invalid:" + port + "/",
  };
  // One client serves every address, so a failure must not leave it unable to try the next.
  const auto client = makeHttpClient(kQuick);
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    HttpReply reply;
    const auto took = timeOf([&] { reply = client->get(url); });
    EXPECT_FALSE(reply.exchanged);
    EXPECT_LT(took, kGenerousBound);
  }
  // None of the addresses may reach the server, including the ones that name its real port.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST(HttpClientTest, HeaderThatWouldSplitTheRequestIsRefused) {
  // CR LF or a bare LF in a value or a name would start a header of the server's choosing; a name
  // with a space or an empty name is not a valid header name either.
  const HttpHeaders cases[] = {
      {{"X-Value", "a\r\nX-Injected: 1"}},
      {{"X-Value", "a\nX-Injected: 1"}},
      {{"X-Injected: 1\r\nX-Name", "a"}},
      {{"Bad Name", "a"}},
      {{"", "a"}},
  };
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  const auto client = makeHttpClient(kPatient);
  for (const HttpHeaders& headers : cases) {
    SCOPED_TRACE(headers[0].first + ": " + headers[0].second);
    EXPECT_FALSE(client->post(server.url("/"), headers, "body").exchanged);
  }
  // Each call is refused before anything is sent, so the server records no request at all.
  EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace k3::test
