/*
 * Tests parseHttpRequest, which parses one request from the front of a byte buffer under header
 * and body byte limits. It reports complete with the bytes consumed, incomplete with the bytes
 * still needed, or an error with an HTTP status and text. A caller parses the buffer again as it
 * grows, then erases the consumed bytes to move on to the next pipelined request. The last test
 * checks appendResponseHead and httpDate, which format responses.
 */
#include <gtest/gtest.h>

#include "service/http/HttpRequestParser.h"

namespace k3::drawd {
namespace {

// The limits are small so the cases can cross them cheaply: a Content-Length of 65 is one byte
// over the body limit, and a 300-character path or header is over the 256-byte header limit.
const HttpParseLimits kLimits{.maxHeaderBytes = 256, .maxBodyBytes = 64};

TEST(HttpRequestParser, ReadsCompleteRequests) {
  // consumed is the byte count of the request. In the first case that is 24 for the request line,
  // 11 for the Host line and 2 for the blank line, 37 in all.
  struct Case {
    std::string input;
    std::string method, path, host, body;
    bool keepAlive;
    std::size_t consumed;
  } cases[] = {
      {"GET /newphase HTTP/1.1\r\nHost: a:1\r\n\r\n", "GET", "/newphase", "a:1", "", true, 37},
      {"GET /trend?x=1#top HTTP/1.1\r\nhost:  b \r\n\r\n", "GET", "/trend", "b", "", true, 42},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nDATA=rest", "POST", "/", "a", "DATA=", true, 52},
      {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "GET", "/", "a", "", false, 46},
      {"GET / HTTP/1.0\r\n\r\n", "GET", "/", "", "", false, 18},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "GET", "/", "", "", true, 42},
      {"GET http://h:1/newphase?q HTTP/1.1\r\nHost: h:1\r\n\r\n", "GET", "/newphase", "h:1", "", true, 49},
      {"GET http://h:1 HTTP/1.1\r\nHost: h:1\r\n\r\n", "GET", "/", "h:1", "", true, 38},
      {"\r\nGET / HTTP/1.1\nHost: a\n\n", "GET", "/", "a", "", true, 26},  // bare LF, a leading blank line
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n", "POST", "/", "a", "", true, 66},
  };
  // Taken together, the cases show that the query and fragment are dropped from the path and
  // header names ignore case. They also show that the Host value is trimmed, HTTP/1.0 keeps the
  // connection alive only when asked, an absolute URI is reduced to its path ("/" when it has
  // none), and two equal Content-Length headers are accepted. In the POST case only the five
  // declared bytes are body: "rest" is left unconsumed.
  for (const auto& c : cases) {
    const HttpParseResult result = parseHttpRequest(c.input, kLimits);
    ASSERT_EQ(result.state, HttpParseState::kComplete) << c.input << result.errorText;
    EXPECT_EQ(result.request.method, c.method);
    EXPECT_EQ(result.request.path, c.path) << c.input;
    EXPECT_EQ(result.request.host, c.host) << c.input;
    EXPECT_EQ(result.request.body, c.body);
    EXPECT_EQ(result.request.keepAlive, c.keepAlive) << c.input;
    EXPECT_EQ(result.consumed, c.consumed) << c.input;
  }
}

TEST(HttpRequestParser, WaitsForTheRestOfAnIncompleteRequest) {
  const std::string full = "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nDATA=01234";
  // Every proper prefix, including the empty one, must report incomplete and ask for more bytes
  // than it holds, but never more than the full request.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    const HttpParseResult result = parseHttpRequest(full.substr(0, cut), kLimits);
    ASSERT_EQ(result.state, HttpParseState::kIncomplete) << cut;
    EXPECT_GT(result.neededBytes, cut);
    EXPECT_LE(result.neededBytes, full.size());
  }
  // Cutting off the 10-byte body leaves the headers whole, so the parser knows the exact total it
  // needs.
  const HttpParseResult headers = parseHttpRequest(full.substr(0, full.size() - 10), kLimits);
  EXPECT_TRUE(headers.headersComplete);
  EXPECT_EQ(headers.neededBytes, full.size());
  // The request stays incomplete while it waits for its body, yet the Expect header is reported
  // already, so the server can send its interim answer before the body arrives.
  const HttpParseResult expecting =
      parseHttpRequest("POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n", kLimits);
  EXPECT_EQ(expecting.state, HttpParseState::kIncomplete);
  EXPECT_TRUE(expecting.expectContinue);
}

TEST(HttpRequestParser, CountsLineEndsBeforeARequestInTheBytesItNeeds) {
  // Some clients end a body with CR LF: the next request on the connection comes after it.  The
  // counts are of the input as given, line ends included, so a caller that drops them must lower
  // what it waits for by as many bytes.
  const std::string request = "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nDATA=";
  // Each lead is one or more line ends, bare LF included. Cuts begin at the lead's end so every
  // tested prefix includes the whole lead.
  for (const std::string lead : {"\r\n", "\n", "\r\n\r\n"}) {
    const std::string full = lead + request;
    for (std::size_t cut = lead.size(); cut < full.size(); ++cut) {
      const HttpParseResult result = parseHttpRequest(full.substr(0, cut), kLimits);
      ASSERT_EQ(result.state, HttpParseState::kIncomplete) << cut;
      EXPECT_GT(result.neededBytes, cut);
      EXPECT_LE(result.neededBytes, full.size()) << cut;
    }
    // Without its body the request needs exactly the full size, lead included. With the two-byte
    // lead that is 2 plus the request's length.
    EXPECT_EQ(parseHttpRequest(full.substr(0, full.size() - 5), kLimits).neededBytes, full.size());
    const HttpParseResult whole = parseHttpRequest(full, kLimits);
    ASSERT_EQ(whole.state, HttpParseState::kComplete);
    EXPECT_EQ(whole.consumed, full.size());
    EXPECT_EQ(whole.request.body, "DATA=");
  }
}

TEST(HttpRequestParser, RejectsMalformedAndOversizedRequests) {
  // The last case is built with an explicit length of 18 because the char-pointer constructor
  // would stop at the embedded NUL.
  struct Case {
    std::string input;
    int status;
  } cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", 400},  // no Host
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"GET /  HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET / HTTP/1.1 x\r\nHost: a\r\n\r\n", 400},
      {"GET noslash HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET /a\x01 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"G(T / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost a\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHo st: a\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\rb\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost: a\x7f\r\n\r\n", 400},
      {"GET / HTTX/1.1\r\nHost: a\r\n\r\n", 400},
      {"GET / HTTP/2.0\r\nHost: a\r\n\r\n", 505},
      {"GET / HTTP/0.9\r\nHost: a\r\n\r\n", 505},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 65\r\n\r\n", 413},  // refused before the body comes
      {"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"GET /" + std::string(300, 'a') + " HTTP/1.1\r\n", 431},
      {"GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(300, 'b'), 431},
      {"\x16\x03\x01\x02\x00\x01", 400},  // a TLS hello: answered at once
      {std::string("GET\0/ HTTP/1.1\r\n\r\n", 18), 400},
  };
  // Status by kind: 400 for malformed syntax or length, 505 for an HTTP version other than 1.x,
  // 413 for a body over the limit, 501 for chunked transfer encoding, and 431 when the header
  // limit is passed even before the line ends.
  for (const auto& c : cases) {
    const HttpParseResult result = parseHttpRequest(c.input, kLimits);
    ASSERT_EQ(result.state, HttpParseState::kError) << c.input;
    EXPECT_EQ(result.errorStatus, c.status) << c.input;
    EXPECT_FALSE(result.errorText.empty());
  }
  // isPost is still reported when a request is refused with 413.
  EXPECT_TRUE(parseHttpRequest("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 65\r\n\r\n", kLimits).isPost);
}

TEST(HttpRequestParser, ReadsPipelinedRequestsOneAfterTheOther) {
  const std::string first = "GET /newphase HTTP/1.1\r\nHost: a\r\n\r\n";
  const std::string second = "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc";
  std::string input = first + second + "GET /tr";
  // The input holds two whole requests followed by the start of a third.
  HttpParseResult result = parseHttpRequest(input, kLimits);
  ASSERT_EQ(result.state, HttpParseState::kComplete);
  EXPECT_EQ(result.consumed, first.size());
  // Erasing exactly the consumed bytes leaves the second request at the front of the buffer.
  input.erase(0, result.consumed);
  result = parseHttpRequest(input, kLimits);
  ASSERT_EQ(result.state, HttpParseState::kComplete);
  EXPECT_EQ(result.request.body, "abc");
  input.erase(0, result.consumed);
  // "GET /tr" is only the start of a request line, so the parser waits rather than failing.
  EXPECT_EQ(parseHttpRequest(input, kLimits).state, HttpParseState::kIncomplete);
}

TEST(HttpMessage, WritesHeadersWithLengthAndConnection) {
  HttpResponse response;
  response.contentType = kTextPlain;
  response.cacheControl = "no-store";
  std::string head;
  // The arguments are the body length (11), keep-alive (true) and the preformatted Date value. The
  // response's default status produces "200 OK".
  appendResponseHead(head, response, 11, true, "Fri, 11 Dec 2026 07:20:00 GMT");
  EXPECT_EQ(head,
            "HTTP/1.1 200 OK\r\nServer: k3drawd\r\nDate: Fri, 11 Dec 2026 07:20:00 GMT\r\n"
            "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 11\r\nCache-Control: no-store\r\n"
            "Connection: keep-alive\r\n\r\n");
  // httpDate turns seconds since the Unix epoch into the fixed-width GMT form used in the Date
  // header. Zero gives the epoch itself.
  EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(httpDate(1796976000), "Fri, 11 Dec 2026 08:00:00 GMT");
}

}  // namespace
}  // namespace k3::drawd
