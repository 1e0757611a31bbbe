/*
 * Tests how DrawService answers HTTP requests from a fixed draw snapshot. It covers the
 * newest-issue endpoint, routing and release downloads, the POST protocol, Host header checks and
 * malformed-request replies. It also checks the HTML trend page and its size, parity and pattern
 * labels. The fixture writes a release file and its signature into a temporary directory before
 * the service is built from settings that point at it, so each request reaches respond with the
 * same peer, snapshot and clock.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "service/DrawService.h"
#include "service/trend/TrendPage.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using test::makeDraw;

class DrawServiceTest : public ::testing::Test {
 protected:
  // Target and path are set the same, as for a request with no query; the clock is fixed so
  // answers are repeatable.
  HttpResponse get(const std::string& path, const std::string& method = "GET", const std::string& host = "h:1") {
    HttpRequest request;
    request.method = method;
    request.target = request.path = path;
    request.host = host;
    return service_.respond(request, peer_, *draws_, 1765438123);
  }

  test::TempDir dir_;
  // The name contains a space, so download routes are tested both percent-encoded and raw.
  std::string release_ = dir_.file("k3plan 1.5.exe");
  CallKeys keys_{"the server secret of these tests"};
  // The files must exist before the service is built. This works because dir_, release_ and keys_
  // are declared before service_ and are therefore initialized first.
  DrawService service_{[this] {
                         std::ofstream(release_) << "new program";
                         std::ofstream(release_ + ".sig") << "signature";
                         ServiceSettings settings;
                         settings.releasePath = release_;
                         return settings;
                       }(),
                       keys_};
  Peer peer_{"10.0.0.1", "127.0.0.1:19200"};
  std::shared_ptr<const DrawSnapshot> draws_ =
      makeSnapshot({makeDraw("20261211", 41, {2, 5, 6}), makeDraw("20261211", 40, {1, 3, 6})}, std::nullopt);
};

// The body is the prefix and issue of the newest draw, with no newline. HEAD marks the response as
// head-only, and an empty snapshot answers 200 with an empty body.
TEST_F(DrawServiceTest, NewestIssueIsThePlainPrefixAndIssue) {
  const HttpResponse response = get("/newphase");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "20261211041");
  EXPECT_EQ(response.contentType, kTextPlain);
  EXPECT_FALSE(response.headOnly);
  EXPECT_TRUE(get("/newphase", "HEAD").headOnly);
  draws_ = makeSnapshot({}, std::nullopt);
  EXPECT_EQ(get("/newphase").status, 200);
  EXPECT_EQ(get("/newphase").body, "");
}

// Only the release's own name and that name plus ".sig" are served; other names, an encoded "../",
// and trailing slashes give 404. Methods outside GET, HEAD and POST give 405.
TEST_F(DrawServiceTest, RoutesEveryPathAndMethod) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  } cases[] = {
      {"GET", "/trend", 200},
      {"GET", "/download/k3plan%201.5.exe", 200},
      {"HEAD", "/download/k3plan%201.5.exe", 200},
      {"GET", "/download/k3plan 1.5.exe", 200},
      {"GET", "/download/k3plan%201.5.exe.sig", 200},
      {"HEAD", "/download/k3plan%201.5.exe.sig", 200},
      {"GET", "/download/k3plan%201.5.sig", 404},
      {"GET", "/download/other.exe.sig", 404},
      {"GET", "/download/other.exe", 404},
      {"GET", "/download/", 404},
      {"GET", "/download/..%2Fk3plan%201.5.exe", 404},
      {"GET", "/", 404},
      {"GET", "/newphase/", 404},
      {"GET", "/appinit.php", 404},
      {"PUT", "/newphase", 405},
      {"DELETE", "/", 405},
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.path, c.method).status, c.status) << c.method << " " << c.path;
  const HttpResponse download = get("/download/k3plan%201.5.exe");
  EXPECT_EQ(download.filePath, release_);
  EXPECT_EQ(download.contentType, kOctetStream);
  // The publisher's signature lies beside the release, at its address with ".sig".
  const HttpResponse signature = get("/download/k3plan%201.5.exe.sig");
  EXPECT_EQ(signature.filePath, release_ + ".sig");
  EXPECT_EQ(signature.contentType, kTextPlain);
  std::filesystem::remove(release_ + ".sig");
  // The signature's presence is checked per request, so removing the file turns its address into a
  // 404 at once.
  EXPECT_EQ(get("/download/k3plan%201.5.exe.sig").status, 404);
  EXPECT_EQ(get("/", "PUT").allow, "GET, HEAD, POST");
}

// POST is not routed by path: any path is answered with the protocol's JSON envelope, here with
// errcode "0".
TEST_F(DrawServiceTest, AnyPostPathSpeaksTheProtocol) {
  HttpRequest request;
  request.method = "POST";
  request.path = "/appinit.php";
  request.body = "DATA=GETRAND?1";
  const HttpResponse response = service_.respond(request, peer_, *draws_, 1765438123);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.substr(0, 32), R"({"errcode":"0","msg":"","data":")");
}

TEST_F(DrawServiceTest, UnusableHostHeadersFallBackToTheLocalAddress) {
  // A host:port or bracketed IPv6 host is kept. An empty host, one with characters such as '/' or
  // '"', or a 300-character one falls back to the local address.
  EXPECT_EQ(hostForAddresses("draws.example.org:19200", "127.0.0.1:19200"), "draws.example.org:19200");
  EXPECT_EQ(hostForAddresses("[::1]:19200", "x"), "[::1]:19200");
  EXPECT_EQ(hostForAddresses("", "127.0.0.1:19200"), "127.0.0.1:19200");
  EXPECT_EQ(hostForAddresses("evil/path\"", "127.0.0.1:19200"), "127.0.0.1:19200");
  EXPECT_EQ(hostForAddresses(std::string(300, 'a'), "127.0.0.1:19200"), "127.0.0.1:19200");
}

// A malformed POST is answered in the protocol's JSON form with errcode "1", while other methods
// get a plain-text status line. The connection is closed, and a timeout answers 408.
TEST_F(DrawServiceTest, MalformedRequestsAnswerInTheFormOfTheirMethod) {
  HttpParseResult parse;
  parse.state = HttpParseState::kError;
  parse.errorStatus = 413;
  parse.errorText = "request body too large";
  parse.isPost = true;
  HttpResponse response = service_.rejectMalformed(parse);
  EXPECT_EQ(response.status, 413);
  EXPECT_TRUE(response.close);
  EXPECT_EQ(response.body, R"({"errcode":"1","msg":"请求过大：请求内容超过上限","data":""})");
  parse.isPost = false;
  parse.errorStatus = 400;
  parse.errorText = "malformed request line";
  response = service_.rejectMalformed(parse);
  EXPECT_EQ(response.body, "400 Bad Request: malformed request line\n");
  EXPECT_EQ(service_.timedOut().status, 408);
}

// Of the five sums 13, 10, 12, 12 and 4, the three from 11 up count as big and the other two as
// small. Only 13 is odd, giving the summary "3 big, 2 small, 1 odd, 4 even".
TEST(TrendPage, ShowsEachRecentDrawWithItsSizeParityAndPattern) {
  const std::vector<Draw> draws = {makeDraw("20261211", 41, {2, 5, 6}), makeDraw("20261211", 40, {1, 3, 6}),
                                   makeDraw("20261211", 39, {4, 4, 4}), makeDraw("20261211", 38, {3, 4, 5}),
                                   makeDraw("20261211", 37, {1, 1, 2})};
  const std::string page = renderTrendPage(draws, NextDraw{"20261211", "042", "2026-12-11 15:30:00"});
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("下期 042 期 15:30 开奖"), std::string::npos);
  EXPECT_NE(page.find("近5期：大 3 小 2，单 1 双 4"), std::string::npos);
  for (const char* row : {">041</td>", ">040</td>", ">039</td>", ">038</td>", ">037</td>"}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
  // No scripts, reloads or outside resources: the program's web view would open them elsewhere.
  // Its only links lead to the trend page itself, which the program opens in the browser.
  for (const char* banned : {"<script", "refresh", "src=", "http:", "https:"}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  // Compares the eleven characters of href="trend at each link, so every link must point to the
  // trend page.
  for (std::size_t at = page.find("href="); at != std::string::npos; at = page.find("href=", at + 1))
    EXPECT_EQ(page.compare(at, 11, "href=\"trend"), 0) << page.substr(at, 30);
  EXPECT_STREQ(bigSmallOf(11), "大");
  EXPECT_STREQ(bigSmallOf(10), "小");
  EXPECT_STREQ(oddEvenOf(13), "单");
  EXPECT_STREQ(oddEvenOf(10), "双");
  EXPECT_STREQ(patternOf(makeDraw("20261211", 1, {4, 4, 4})), "豹子");
  EXPECT_STREQ(patternOf(makeDraw("20261211", 1, {1, 2, 1})), "对子");
  // A straight is recognized in any order: 5, 3, 4 sorts to 3, 4, 5.
  EXPECT_STREQ(patternOf(makeDraw("20261211", 1, {5, 3, 4})), "顺子");
  EXPECT_STREQ(patternOf(makeDraw("20261211", 1, {1, 3, 6})), "三不同");
  // With no draws and no next draw, the page shows a placeholder line.
  EXPECT_NE(renderTrendPage({}, std::nullopt).find("暂无开奖数据"), std::string::npos);
}

TEST(TrendPage, ShowsAtMostThirtyDraws) {
  std::vector<Draw> draws;
  // Draws are given newest first, from 082 down to 001.
  for (int issue = 82; issue >= 1; --issue) draws.push_back(makeDraw("20261211", issue, {1, 2, 3}));
  const std::string page = renderTrendPage(draws, std::nullopt);
  // Only the first thirty in the given order are shown, so 082 to 053 appear and 052 does not.
  EXPECT_NE(page.find(">053</td>"), std::string::npos);
  EXPECT_EQ(page.find(">052</td>"), std::string::npos);
}

}  // namespace
}  // namespace k3::drawd
