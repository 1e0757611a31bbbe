// The socket client reads the replies itself, so it also holds the replies that WinHTTP
// takes as they come to the letter of HTTP.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/posix/PosixHttpClient.h"
#include "tests/platform/TestHttpServer.h"

namespace k3::test {
namespace {

constexpr HttpTimeouts kPatient{5000, 10000};

TEST(PosixHttpClientTest, ReadsRepliesOfSloppyServers) {
  struct ReplyCase {
    const char* name;
    std::string reply;
    int status;
    std::string body;
  };
  const ReplyCase cases[] = {
      {"interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", 200, "ok"},
      {"no reason phrase", "HTTP/1.1 503\r\nContent-Length: 4\r\n\r\nbusy", 503, "busy"},
      {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
      {"spaces around values", "HTTP/1.1 200 OK\r\nContent-Length:   2  \r\n\r\nok", 200, "ok"},
      {"coding names in capitals", "HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n2\r\nok\r\n0\r\n\r\n", 200,
       "ok"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(replyOf(c.reply));
    const HttpReply reply = PosixHttpClient(kPatient).get(server.url("/"));
    EXPECT_TRUE(reply.exchanged);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.body);
  }
}

TEST(PosixHttpClientTest, CutOffOrMalformedRepliesFailTheExchange) {
  const std::pair<const char*, std::string> cases[] = {
      {"cut off in the status line", "HTTP/1.1 20"},
      {"cut off in the head", "HTTP/1.1 200 OK\r\nContent-Le"},
      {"cut off in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel"},
      {"cut off before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
      {"cut off in the trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-Trailer: t\r\n"},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n"},
      {"status not a number", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n"},
      {"header without a colon", "HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\nok"},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 2a\r\n\r\nok"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok"},
      {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok!"},
      {"chunk size not hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"},
      {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX0\r\n\r\n"},
      {"chunk beyond the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\nhello\r\n0\r\n\r\n"},
      {"chunk size beyond any number",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFFFFFF\r\nhello\r\n0\r\n\r\n"},
      {"head beyond the limit", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TestHttpServer server(replyOf(bytes));
    const HttpReply reply = PosixHttpClient(kPatient).get(server.url("/"));
    EXPECT_FALSE(reply.exchanged);
    EXPECT_EQ(reply.body, "");
  }
}

TEST(PosixHttpClientTest, HeadSentALineAtATimeEndsAtTheReplyTimeout) {
  std::vector<std::string> pieces(500, "X-Slow: y\r\n");
  pieces.insert(pieces.begin(), "HTTP/1.1 200 OK\r\n");
  TestHttpServer server(ScriptedReply{.pieces = pieces, .pauseMs = 20, .hangUp = false});
  const auto start = std::chrono::steady_clock::now();
  const HttpReply reply = PosixHttpClient(HttpTimeouts{300, 300}).get(server.url("/"));
  EXPECT_FALSE(reply.exchanged);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PosixHttpClientTest, RequestLineCarriesTheAddressSafely) {
  // Bytes that would end the request line early are escaped, as a browser does.
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_TRUE(PosixHttpClient(kPatient).get(server.url("/a b?q=\xB2\xE2")).exchanged);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/a%20b?q=%B2%E2");
}

TEST(PosixHttpClientTest, HostNamesAreResolved) {
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  const HttpReply reply = PosixHttpClient(kPatient).get("http://localhost:" + std::to_string(server.port()) + "/");
  EXPECT_TRUE(reply.exchanged);
  EXPECT_EQ(reply.body, "ok");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].values("Host"), std::vector<std::string>{"localhost:" + std::to_string(server.port())});
}

TEST(PosixHttpClientTest, HttpsIsNotSpokenHereNorRedirectedTo) {
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_FALSE(PosixHttpClient(kPatient).get("https://127.0.0.1:" + std::to_string(server.port()) + "/").exchanged);
  EXPECT_EQ(server.requests().size(), 0u);

  TestHttpServer moved(replyOf("HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_FALSE(PosixHttpClient(kPatient).get(moved.url("/")).exchanged);
}

}  // namespace
}  // namespace k3::test
