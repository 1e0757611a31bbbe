// The updater's HTTP against a scripted server on the loopback interface: the HEAD and its
// headers, a whole download, a resumed one with and without the server's Range support, a
// cut or stalled transfer, a file that changed on the server, a pause, and the speed limit.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/TestHttpServer.h"
#include "tests/updater/StartedRecord.h"
#include "updater/WinHttpDownload.h"

namespace k3::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Byte i is (7i + i/251) mod 256. The i/251 term shifts the pattern every 251 bytes, so it does
// not simply repeat every 256 and a chunk written at the wrong offset changes the file. For
// example, byte 251 is (1757 + 1) mod 256 = 222.
std::string bodyOf(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// A file's bytes and its validator headers ("ETag: ...\r\n"), as the server sends them.
std::string okHead(std::size_t length, const std::string& validators = "") {
  // Validator headers go before Content-Length. The default of none gives a reply a resume has
  // nothing to name.
  return "HTTP/1.1 200 OK\r\n" + validators + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The range is inclusive, so the last byte is total - 1. For from = 20000 and total = 50000 this
// gives "bytes 20000-49999/50000" with a Content-Length of 30000.
std::string partHead(std::size_t from, std::size_t total, const std::string& validators = "") {
  return "HTTP/1.1 206 Partial Content\r\n" + validators + "Content-Range: bytes " + std::to_string(from) + "-" +
         std::to_string(total - 1) + "/" + std::to_string(total) +
         "\r\nContent-Length: " + std::to_string(total - from) + "\r\n\r\n";
}

// Another file of the same length: a new release that kept the old one's size.
std::string otherBodyOf(std::size_t size) {
  // Every byte is complemented, so no byte matches bodyOf at the same offset. Any mix of the two
  // files therefore fails an equality check.
  std::string bytes = bodyOf(size);
  for (char& c : bytes) c = static_cast<char>(~c);
  return bytes;
}

// The temporary file of a download, open as the updater keeps it.
class DownloadFile {
 public:
  // CREATE_ALWAYS starts every test with an empty file. FILE_SHARE_READ lets bytesOf open the path
  // for reading while this handle is still open.
  DownloadFile() {
    handle_ = UniqueHandle(::CreateFileW(path().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(handle_.valid());
  }
  HANDLE handle() const { return handle_.get(); }
  std::filesystem::path path() const { return folder_.path() / "download.part"; }
  // Flushing first makes the bytes written through the handle visible to the separate read by
  // path.
  std::string bytes() const {
    ::FlushFileBuffers(handle_.get());
    return bytesOf(path());
  }
  // Writes at the handle's current position, as a download cut off earlier would have left it.
  void write(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }

 private:
  // Declared before handle_ and so destroyed after it: the file is closed before its folder goes.
  TempFolder folder_;
  UniqueHandle handle_;
};

// A single HEAD answers the length. The target keeps its query unchanged, and each updater header
// is sent exactly once.
TEST(WinHttpDownload, HeadAsksForTheLengthWithTheUpdatersHeaders) {
  TestHttpServer server(replyOf(okHead(921600)));
  WinHttpDownload http(server.url("/download/k3.exe?v=1.5"));
  EXPECT_EQ(http.contentLength(), 921600);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "HEAD");
  EXPECT_EQ(requests[0].target, "/download/k3.exe?v=1.5");
  EXPECT_EQ(requests[0].values("User-Agent"),
            std::vector<std::string>{"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)"});
  EXPECT_EQ(requests[0].values("Accept-Language"), std::vector<std::string>{"zh-cn"});
  EXPECT_EQ(requests[0].values("Connection"), std::vector<std::string>{"Keep-Alive"});
  // The file's own bytes: lengths and ranges count them.
  EXPECT_EQ(requests[0].values("Accept-Encoding"), std::vector<std::string>{"identity"});
}

// The script is consumed in order: redirect, HEAD, redirect, 206. contentLength and download each
// meet one redirect, so a redirect is followed again on the download rather than remembered. The
// resumed GET to the new target still asks from shared.received, giving bytes=20000-.
TEST(WinHttpDownload, RedirectsAreFollowedForTheHeadAndTheResumedDownload) {
  const std::string body = bodyOf(50'000);
  constexpr std::size_t kHave = 20'000;
  // Each reply says that the scripted server hangs up after it: no request of the chain goes
  // out on a connection that is closing.
  const std::string moved =
      "HTTP/1.1 302 Found\r\nLocation: /release/k3.exe\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  const std::string head =
      "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  TestHttpServer server(
      {replyOf(moved), replyOf(head), replyOf(moved), replyOf(partHead(kHave, body.size()) + body.substr(kHave))});
  WinHttpDownload http(server.url("/download/k3.exe"));
  EXPECT_EQ(http.contentLength(), static_cast<std::int64_t>(body.size()));
  DownloadFile file;
  file.write(body.substr(0, kHave));
  DownloadShared shared;
  shared.received = kHave;
  shared.validator = "\"v1\"";
  EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Complete);
  EXPECT_TRUE(file.bytes() == body);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].method, "HEAD");
  EXPECT_EQ(requests[1].target, "/release/k3.exe");
  EXPECT_EQ(requests[3].method, "GET");
  EXPECT_EQ(requests[3].target, "/release/k3.exe");
  EXPECT_EQ(requests[3].values("Range"), std::vector<std::string>{"bytes=20000-"});
}

// Seven redirects are scripted, but no more than six requests may arrive, so the sixth redirect is
// not followed. A redirect to ftp ends the request at once. Both give no length.
TEST(WinHttpDownload, RedirectsItMustNotFollowFailTheRequest) {
  std::vector<ScriptedReply> loop(
      7, replyOf("HTTP/1.1 302 Found\r\nLocation: /again\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"));
  const std::pair<const char*, std::vector<ScriptedReply>> cases[] = {
      {"a sixth redirect", loop},
      {"to another scheme", {replyOf("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/k3.exe\r\n\r\n")}},
  };
  for (const auto& [name, script] : cases) {
    TestHttpServer server(script);
    EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).contentLength(), std::nullopt) << name;
    EXPECT_LE(server.requests().size(), 6u) << name;
  }
}

// A gzip body's bytes would not be the file's, so nothing is counted or kept and the end is
// Interrupted.
TEST(WinHttpDownload, ACompressedReplyIsNoDownload) {
  const std::string body = bodyOf(1'000);
  TestHttpServer server(replyOf("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1000\r\n\r\n" + body));
  DownloadFile file;
  DownloadShared shared;
  EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared),
            DownloadEnd::Interrupted);
  EXPECT_EQ(shared.received.load(), 0);
}

// No length comes from a non-200 status, a missing or non-numeric Content-Length, a reply that is
// not HTTP, a refused connection, or an address that cannot be parsed.
TEST(WinHttpDownload, OnlyA200WithALengthGivesOne) {
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n"},
      {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"},
      {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\n"},
      {"not HTTP", "hello\r\n"},
  };
  for (const auto& c : cases) {
    TestHttpServer server(replyOf(c.reply));
    EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).contentLength(), std::nullopt) << c.name;
  }
  RefusingPort refusing;
  EXPECT_EQ(WinHttpDownload(refusing.url("/k3.exe")).contentLength(), std::nullopt);
  EXPECT_EQ(WinHttpDownload("not an address").contentLength(), std::nullopt);
}

// With nothing received yet the GET carries no Range header, and all 300000 bytes are both counted
// and written.
TEST(WinHttpDownload, DownloadsTheWholeFile) {
  const std::string body = bodyOf(300'000);
  TestHttpServer server(replyOf(okHead(body.size()) + body));
  DownloadFile file;
  DownloadShared shared;
  EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared), DownloadEnd::Complete);
  EXPECT_EQ(shared.received.load(), static_cast<std::int64_t>(body.size()));
  EXPECT_TRUE(file.bytes() == body);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_TRUE(requests[0].values("Range").empty());
}

// With 20000 bytes already kept, the request asks for bytes=20000-. A 206 is appended after them,
// while a 200 with the whole body is written from the start. Either way the file ends equal to
// body.
TEST(WinHttpDownload, AResumeAppendsTheRestOrStartsOver) {
  const std::string body = bodyOf(50'000);
  constexpr std::size_t kHave = 20'000;
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"Range honoured", partHead(kHave, body.size(), "ETag: \"v1\"\r\n") + body.substr(kHave)},
      {"Range ignored", okHead(body.size(), "ETag: \"v1\"\r\n") + body},
  };
  for (const auto& c : cases) {
    TestHttpServer server(replyOf(c.reply));
    DownloadFile file;
    file.write(body.substr(0, kHave));
    DownloadShared shared;
    shared.received = kHave;
    shared.validator = "\"v1\"";
    EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared),
              DownloadEnd::Complete)
        << c.name;
    EXPECT_TRUE(file.bytes() == body) << c.name;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].values("Range"), std::vector<std::string>{"bytes=20000-"}) << c.name;
  }
}

// The first reply's validator goes with every resume (If-Range): a server whose file changed
// meanwhile sends the new file whole, which replaces the start of the old one.
TEST(WinHttpDownload, AResumeNamesTheFileItContinues) {
  // The first call gets a 200 carrying the validators and only 20000 bytes before the hang-up,
  // which ends Interrupted and records the validator. The second call resumes and sends If-Range.
  const std::string body = bodyOf(50'000);
  const std::string changed = otherBodyOf(body.size());
  constexpr std::size_t kHave = 20'000;
  const std::string date = "Tue, 15 Dec 2026 08:00:00 GMT";
  const struct {
    const char* name;
    std::string validators;  // of the first reply
    std::string ifRange;     // sent with the resume
  } cases[] = {
      {"entity tag", "ETag: \"v1\"\r\nLast-Modified: " + date + "\r\n", "\"v1\""},
      {"date", "Last-Modified: " + date + "\r\n", date},
      {"weak tag and date", "ETag: W/\"v1\"\r\nLast-Modified: " + date + "\r\n", date},
  };
  for (const auto& c : cases) {
    // Unchanged, the server honours the range with a 206. Changed, it answers 200 with the new
    // file under tag v2, and the file ends as that file alone.
    for (const bool fileChanged : {false, true}) {
      const std::string second = fileChanged ? okHead(body.size(), "ETag: \"v2\"\r\n") + changed
                                             : partHead(kHave, body.size(), c.validators) + body.substr(kHave);
      TestHttpServer server({replyOf(okHead(body.size(), c.validators) + body.substr(0, kHave)), replyOf(second)});
      WinHttpDownload http(server.url("/k3.exe"));
      DownloadFile file;
      DownloadShared shared;
      EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Interrupted) << c.name;
      EXPECT_EQ(shared.received.load(), static_cast<std::int64_t>(kHave)) << c.name;
      EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Complete) << c.name;
      EXPECT_TRUE(file.bytes() == (fileChanged ? changed : body)) << c.name << (fileChanged ? ", changed" : "");
      const auto requests = server.requests();
      ASSERT_EQ(requests.size(), 2u) << c.name;
      // The first request has nothing to continue, so it names no validator.
      EXPECT_TRUE(requests[0].values("If-Range").empty()) << c.name;
      EXPECT_EQ(requests[1].values("Range"), std::vector<std::string>{"bytes=20000-"}) << c.name;
      // A strong ETag is preferred. A weak tag cannot go in If-Range, so Last-Modified is sent
      // instead.
      EXPECT_EQ(requests[1].values("If-Range"), std::vector<std::string>{c.ifRange}) << c.name;
    }
  }
}

// Without a validator, or with a part of another file from a server that ignored If-Range,
// the download starts over: the old start is never joined to another file's end.
TEST(WinHttpDownload, APartThatCannotBeOfTheSameFileIsNotAppended) {
  const std::string body = bodyOf(50'000);
  const std::string changed = otherBodyOf(body.size());
  constexpr std::size_t kHave = 20'000;
  {
    // A weak tag alone: If-Range may not carry it.
    TestHttpServer server({replyOf(okHead(body.size(), "ETag: W/\"v1\"\r\n") + body.substr(0, kHave)),
                           replyOf(okHead(body.size()) + changed)});
    WinHttpDownload http(server.url("/k3.exe"));
    DownloadFile file;
    DownloadShared shared;
    EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Interrupted);
    EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Complete);
    EXPECT_TRUE(file.bytes() == changed);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(server.requests()[1].values("Range").empty());
  }
  {
    TestHttpServer server({replyOf(okHead(body.size(), "ETag: \"v1\"\r\n") + body.substr(0, kHave)),
                           replyOf(partHead(kHave, body.size(), "ETag: \"v2\"\r\n") + changed.substr(kHave)),
                           replyOf(okHead(body.size(), "ETag: \"v2\"\r\n") + changed)});
    WinHttpDownload http(server.url("/k3.exe"));
    DownloadFile file;
    DownloadShared shared;
    EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Interrupted);
    // The 206 tagged v2 does not match v1 and is not appended. Within the same call a third
    // request without Range fetches the whole new file, so this call still ends Complete after two
    // requests.
    EXPECT_EQ(http.download(file.handle(), body.size(), shared), DownloadEnd::Complete);
    EXPECT_TRUE(file.bytes() == changed);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].values("If-Range"), std::vector<std::string>{"\"v1\""});
    EXPECT_TRUE(requests[2].values("Range").empty());
  }
}

// Bytes that arrived are kept and counted even when the transfer fails. A Content-Length one more
// than expected is refused before anything is written.
TEST(WinHttpDownload, FailuresKeepWhatArrivedAndSayWhy) {
  const std::string body = bodyOf(40'000);
  const struct {
    const char* name;
    std::string reply;
    DownloadEnd end;
    std::size_t kept;
  } cases[] = {
      {"cut short", okHead(body.size()) + body.substr(0, 15'000), DownloadEnd::Interrupted, 15'000},
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", DownloadEnd::Interrupted, 0},
      {"another length", okHead(body.size() + 1) + body + "x", DownloadEnd::LengthChanged, 0},
      {"more than announced",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9C42\r\n" + body + "xx\r\n0\r\n\r\n",
       DownloadEnd::LengthChanged, body.size()},
  };
  for (const auto& c : cases) {
    TestHttpServer server(replyOf(c.reply));
    DownloadFile file;
    DownloadShared shared;
    EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared), c.end) << c.name;
    EXPECT_EQ(shared.received.load(), static_cast<std::int64_t>(c.kept)) << c.name;
    EXPECT_TRUE(file.bytes() == body.substr(0, c.kept)) << c.name;
  }
}

TEST(WinHttpDownload, AStalledTransferEndsAfterTheReceiveTimeOut) {
  const std::string body = bodyOf(10'000);
  // keptOpen sends 4000 bytes and leaves the connection open. The receive time-out, not the
  // server, must end the call, well under three time-outs, with the 4000 bytes counted.
  TestHttpServer server(keptOpen(okHead(body.size()) + body.substr(0, 4000)));
  DownloadFile file;
  DownloadShared shared;
  const auto start = steady_clock::now();
  EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared),
            DownloadEnd::Interrupted);
  EXPECT_LT(steady_clock::now() - start, milliseconds(WinHttpDownload::kReceiveTimeoutMs * 3));
  EXPECT_EQ(shared.received.load(), 4000);
}

TEST(WinHttpDownload, APauseStopsAndTheNextRequestGoesOn) {
  const std::string body = bodyOf(10'000);
  std::vector<std::string> pieces = {okHead(body.size(), "ETag: \"v1\"\r\n") + body.substr(0, 1000)};
  for (std::size_t at = 1000; at < body.size(); at += 1000) pieces.push_back(body.substr(at, 1000));
  // Ten 1000-byte pieces with 200 ms between them leave time to pause before the end.
  TestHttpServer slow(ScriptedReply{.pieces = pieces, .pauseMs = 200});
  DownloadFile file;
  DownloadShared shared;
  DownloadEnd end = DownloadEnd::Complete;
  std::thread worker([&] { end = WinHttpDownload(slow.url("/k3.exe")).download(file.handle(), body.size(), shared); });
  while (shared.received.load() == 0) std::this_thread::sleep_for(milliseconds(10));
  shared.pauseRequested = true;
  worker.join();
  EXPECT_EQ(end, DownloadEnd::Paused);
  const std::int64_t have = shared.received.load();
  EXPECT_GT(have, 0);
  EXPECT_LT(have, static_cast<std::int64_t>(body.size()));
  // A paused download asks for nothing.
  EXPECT_EQ(WinHttpDownload(slow.url("/k3.exe")).download(file.handle(), body.size(), shared), DownloadEnd::Paused);
  // The second call with the pause still set sent no request, so the slow server saw just the
  // first.
  EXPECT_EQ(slow.requests().size(), 1u);

  const auto from = static_cast<std::size_t>(have);
  TestHttpServer rest(replyOf(partHead(from, body.size()) + body.substr(from)));
  shared.pauseRequested = false;
  // The validator from the first reply survives the pause and goes with the resume to the new
  // server.
  EXPECT_EQ(shared.validator, "\"v1\"");
  EXPECT_EQ(WinHttpDownload(rest.url("/k3.exe")).download(file.handle(), body.size(), shared), DownloadEnd::Complete);
  EXPECT_TRUE(file.bytes() == body);
}

// A lower bound only: the limit may never be exceeded, whatever the machine's speed.
TEST(WinHttpDownload, TheSpeedLimitHoldsTheDownloadBack) {
  const std::string body = bodyOf(30 * 1024);
  TestHttpServer server(replyOf(okHead(body.size()) + body));
  DownloadFile file;
  DownloadShared shared;
  // With a 20 KB/s limit, a quarter second's worth is 5120 bytes and goes at once. The other 25 KB
  // take 1.25 s, which is more than the 1200 ms checked.
  shared.limitBytesPerSecond = 20 * 1024;
  const auto start = steady_clock::now();
  EXPECT_EQ(WinHttpDownload(server.url("/k3.exe")).download(file.handle(), body.size(), shared), DownloadEnd::Complete);
  // The first quarter second's worth goes at once, the other 25 KB at 20 KB/s.
  EXPECT_GE(steady_clock::now() - start, milliseconds(1200));
  EXPECT_TRUE(file.bytes() == body);
}

}  // namespace
}  // namespace k3::test
