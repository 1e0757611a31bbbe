#include "updater/WinHttpDownload.h"

#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "updater/ResumeReply.h"
#include "updater/SpeedLimiter.h"

namespace k3 {

struct WinHttpDownload::Target {
  std::wstring host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
  std::wstring path;  // with the query
  bool secure = false;
};

namespace {

constexpr std::int64_t kReadBytes = 64 * 1024;
// A pause or a new speed limit takes effect within this while the download waits.
constexpr std::int64_t kWaitSliceMs = 100;
constexpr wchar_t kRequestHeaders[] = L"Accept-Language: zh-cn\r\nConnection: Keep-Alive";

std::int64_t steadyMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

std::optional<std::wstring> textHeader(HINTERNET request, DWORD which) {
  wchar_t text[128];
  DWORD size = sizeof text;
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;  // absent, or longer than any sane value
  }
  return std::wstring(text, size / sizeof(wchar_t));
}

// A Content-Length header; nullopt when absent or not a plain number.
std::optional<std::int64_t> contentLengthOf(HINTERNET request) {
  const auto text = textHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text) return std::nullopt;
  return parseContentLength(fromWide(*text));
}

bool writeAll(HANDLE file, const char* bytes, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes, size, &written, nullptr) || written == 0) {
      logLastError(L"WriteFile");
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool seek(HANDLE file, std::int64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  if (::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return true;
  logLastError(L"SetFilePointerEx");
  return false;
}

}  // namespace

void WinHttpDownload::HandleCloser::operator()(void* handle) const { ::WinHttpCloseHandle(handle); }

WinHttpDownload::WinHttpDownload(const std::string& url) {
  const std::wstring wide = toWide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // Non-zero lengths ask for pointers into `wide` instead of copies.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) &&
      (parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS) &&
      parts.lpszHostName != nullptr && parts.dwHostNameLength != 0) {
    target_ = std::make_unique<Target>();
    target_->host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target_->port = parts.nPort;
    target_->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (parts.lpszUrlPath != nullptr) target_->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo != nullptr) target_->path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    target_->path = target_->path.substr(0, target_->path.find(L'#'));  // a fragment stays with the client
    if (target_->path.empty() || target_->path.front() != L'/') target_->path.insert(0, L"/");
  } else {
    logLastError(L"WinHttpCrackUrl");
  }
  session_.reset(
      ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session_) {
    logLastError(L"WinHttpOpen");
  } else if (!::WinHttpSetTimeouts(session_.get(), kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs,
                                   kReceiveTimeoutMs)) {
    logLastError(L"WinHttpSetTimeouts");
  }
}

WinHttpDownload::~WinHttpDownload() = default;

WinHttpDownload::Exchange WinHttpDownload::send(const wchar_t* verb, std::int64_t rangeFrom) {
  Exchange exchange;
  if (!target_ || !session_) return exchange;
  exchange.connection.reset(::WinHttpConnect(session_.get(), target_->host.c_str(), target_->port, 0));
  if (!exchange.connection) {
    logLastError(L"WinHttpConnect");
    return exchange;
  }
  Handle request(::WinHttpOpenRequest(exchange.connection.get(), verb, target_->path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      target_->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) {
    logLastError(L"WinHttpOpenRequest");
    return exchange;
  }
  std::wstring headers = kRequestHeaders;
  if (rangeFrom > 0) headers += L"\r\nRange: bytes=" + std::to_wstring(rangeFrom) + L"-";
  if (!::WinHttpAddRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    logLastError(L"WinHttpAddRequestHeaders");
    return exchange;
  }
  if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    logLastError(L"WinHttpSendRequest");  // no connection, refused, timed out
    return exchange;
  }
  DWORD size = sizeof exchange.status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &exchange.status, &size, WINHTTP_NO_HEADER_INDEX)) {
    logLastError(L"WinHttpQueryHeaders");
    return exchange;
  }
  exchange.request = std::move(request);
  return exchange;
}

std::optional<std::int64_t> WinHttpDownload::contentLength() {
  const Exchange exchange = send(L"HEAD", 0);
  if (!exchange.request || exchange.status != 200) return std::nullopt;
  return contentLengthOf(exchange.request.get());
}

DownloadEnd WinHttpDownload::download(HANDLE file, std::int64_t total, DownloadShared& shared) {
  std::int64_t have = std::clamp<std::int64_t>(shared.received.load(), 0, total);
  if (have == total) return DownloadEnd::Complete;
  if (shared.pauseRequested.load()) return DownloadEnd::Paused;
  const Exchange exchange = send(L"GET", have);
  if (!exchange.request) return DownloadEnd::Interrupted;
  const HINTERNET request = exchange.request.get();
  const std::wstring range = textHeader(request, WINHTTP_QUERY_CONTENT_RANGE).value_or(L"");
  switch (useOfReply(have, total, static_cast<int>(exchange.status), contentLengthOf(request), fromWide(range))) {
    case ReplyUse::Append:
      break;
    case ReplyUse::Restart:
      have = 0;
      shared.received.store(0);
      if (!seek(file, 0) || !::SetEndOfFile(file)) return DownloadEnd::WriteFailed;
      break;
    case ReplyUse::LengthChanged:
      return DownloadEnd::LengthChanged;
    case ReplyUse::Unusable:
      return DownloadEnd::Interrupted;
  }
  if (!seek(file, have)) return DownloadEnd::WriteFailed;

  SpeedLimiter limiter;
  std::int64_t transferred = 0;
  std::vector<char> buffer(kReadBytes);
  while (have < total) {
    // Held back by the speed limit; a pause or a new limit still counts at once.
    for (;;) {
      if (shared.pauseRequested.load()) return DownloadEnd::Paused;
      const std::int64_t limit = shared.limitBytesPerSecond.load();
      if (limit != limiter.limit()) limiter.setLimit(limit, steadyMs(), transferred);
      const std::int64_t wait = limiter.waitMs(steadyMs(), transferred);
      if (wait <= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, kWaitSliceMs)));
    }
    // Reading only what is there keeps each wait within the receive time-out: Wine's
    // WinHttpReadData waits until the whole buffer is full.
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(request, &available)) {
      logLastError(L"WinHttpQueryDataAvailable");
      return DownloadEnd::Interrupted;
    }
    if (available == 0) return DownloadEnd::Interrupted;  // the server ended before the last byte
    const auto wanted =
        static_cast<DWORD>(std::min<std::int64_t>({available, limiter.chunkBytes(kReadBytes), total - have}));
    DWORD got = 0;
    if (!::WinHttpReadData(request, buffer.data(), wanted, &got)) {
      logLastError(L"WinHttpReadData");
      return DownloadEnd::Interrupted;
    }
    if (got == 0) return DownloadEnd::Interrupted;
    if (!writeAll(file, buffer.data(), got)) return DownloadEnd::WriteFailed;
    have += got;
    transferred += got;
    shared.received.store(have);
  }
  // A reply without a length could go on past the announced one: then the file changed.
  DWORD more = 0;
  if (!::WinHttpQueryDataAvailable(request, &more)) {
    logLastError(L"WinHttpQueryDataAvailable");
    return DownloadEnd::Interrupted;
  }
  return more == 0 ? DownloadEnd::Complete : DownloadEnd::LengthChanged;
}

}  // namespace k3
