#pragma once
// The updater's HTTP through WinHTTP: a HEAD request for the file's length, then the
// download itself, resumable with Range requests and held to a speed limit.  http or https
// with the system's certificate checks; redirects followed as the program follows them.
// Synchronous: the window runs it on a thread of its own.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/base/Win32Owners.h"
#include "updater/UpdateSteps.h"

namespace k3 {

// Shared between the window and the download's thread.
struct DownloadShared {
  std::atomic<std::int64_t> received{0};             // bytes in the temporary file
  std::atomic<std::int64_t> limitBytesPerSecond{0};  // 0: no limit
  std::atomic<bool> pauseRequested{false};
  // What names the file those bytes are of (ResumeReply's validator), sent with a resume;
  // "" when nothing does.  Only the download's thread uses it, one download after another.
  std::string validator;
};

class WinHttpDownload {
 public:
  static constexpr int kResolveTimeoutMs = 5000;
  static constexpr int kConnectTimeoutMs = 5000;
  static constexpr int kSendTimeoutMs = 10000;
  static constexpr int kReceiveTimeoutMs = 5000;

  explicit WinHttpDownload(const std::string& url);  // GBK; an address WinHTTP cannot read fails every request
  ~WinHttpDownload();
  WinHttpDownload(const WinHttpDownload&) = delete;
  WinHttpDownload& operator=(const WinHttpDownload&) = delete;

  // The Content-Length of a 200 reply to HEAD; nullopt for anything else.
  std::optional<std::int64_t> contentLength();

  // The body of a 200 reply to GET `url` of at most `maxBytes`; nullopt for anything else.
  std::optional<std::string> fetchSmallFile(const std::string& url, std::size_t maxBytes);

  // Downloads into `file` from `shared.received` bytes on (asking for the rest with a
  // Range header when that is not 0, only for the file `shared.validator` names) until the
  // file holds `total` bytes, a pause is requested, or the transfer fails.  A file that
  // changed on the server, or one that nothing names, starts over.
  DownloadEnd download(HANDLE file, std::int64_t total, DownloadShared& shared);

 private:
  // Connection and request, sent, with the reply's headers received; null handles on failure.
  struct Exchange {
    WinHttpHandle connection;
    WinHttpHandle request;
    DWORD status = 0;
  };
  // `rangeFrom` > 0: the rest of the file from there, if it is still the one `ifRange` names.
  Exchange send(const wchar_t* verb, const std::string& url, std::int64_t rangeFrom = 0,
                const std::string& ifRange = "");
  // One request to `url`, no redirect followed; a compressed reply counts as a failure.
  Exchange sendOnce(const wchar_t* verb, const std::string& url, std::int64_t rangeFrom, const std::string& ifRange);

  std::string url_;
  WinHttpHandle session_;
};

}  // namespace k3
