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

#include "platform/win32/Win32Owners.h"
#include "updater/UpdateSteps.h"

namespace k3 {

// Shared between the window and the download's thread.
struct DownloadShared {
  std::atomic<std::int64_t> received{0};             // bytes in the temporary file
  std::atomic<std::int64_t> limitBytesPerSecond{0};  // 0: no limit
  std::atomic<bool> pauseRequested{false};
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

  // Downloads into `file` from `shared.received` bytes on (asking for the rest with a
  // Range header when that is not 0) until the file holds `total` bytes, a pause is
  // requested, or the transfer fails.
  DownloadEnd download(HANDLE file, std::int64_t total, DownloadShared& shared);

 private:
  // Connection and request, sent, with the reply's headers received; null handles on failure.
  struct Exchange {
    WinHttpHandle connection;
    WinHttpHandle request;
    DWORD status = 0;
  };
  Exchange send(const wchar_t* verb, std::int64_t rangeFrom);
  // One request to `url`, no redirect followed; a compressed reply counts as a failure.
  Exchange sendOnce(const wchar_t* verb, const std::string& url, std::int64_t rangeFrom);

  std::string url_;
  WinHttpHandle session_;
};

}  // namespace k3
