#include "updater/WinHttpDownload.h"

#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/HttpText.h"
#include "platform/http/ContentDecoding.h"
#include "platform/http/HttpRedirects.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/net/WinHttpSession.h"
#include "updater/ResumeReply.h"
#include "updater/SpeedLimiter.h"

namespace k3 {

namespace {

constexpr std::int64_t kReadBytes = 64 * 1024;
// A pause or a new speed limit takes effect within this while the download waits.
constexpr std::int64_t kWaitSliceMs = 100;
// The file's own bytes, never a compressed form: the lengths and ranges count them.
constexpr wchar_t kRequestHeaders[] = L"Accept-Language: zh-cn\r\nConnection: Keep-Alive\r\nAccept-Encoding: identity";

std::int64_t steadyMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

// A Content-Length header; nullopt when absent or not a plain number.
std::optional<std::int64_t> contentLengthOf(HINTERNET request) {
  const auto text = winHttpHeader(request, WINHTTP_QUERY_CONTENT_LENGTH);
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

// Empties the temporary file: what it held is of no file that can be continued.
bool startOver(HANDLE file, DownloadShared& shared) {
  shared.received.store(0);
  shared.validator.clear();
  if (seek(file, 0) && ::SetEndOfFile(file)) return true;
  logLastError(L"SetEndOfFile");
  return false;
}

}  // namespace

WinHttpDownload::WinHttpDownload(const std::string& url) : url_(url) {
  if (!crackHttpUrl(url)) ::OutputDebugStringW(L"WinHttpDownload: not an http or https address\n");
  session_ = openWinHttpSession(kDownloadUserAgent);
  if (session_ &&
      !::WinHttpSetTimeouts(session_.get(), kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs)) {
    logLastError(L"WinHttpSetTimeouts");
  }
}

WinHttpDownload::~WinHttpDownload() = default;

WinHttpDownload::Exchange WinHttpDownload::send(const wchar_t* verb, const std::string& firstUrl,
                                                std::int64_t rangeFrom, const std::string& ifRange) {
  std::string url = firstUrl;
  const std::string method = fromWide(verb);
  for (int redirects = 0;; ++redirects) {
    Exchange exchange = sendOnce(verb, url, rangeFrom, ifRange);
    if (!exchange.request) return exchange;
    const std::string location = fromWide(winHttpHeader(exchange.request.get(), WINHTTP_QUERY_LOCATION).value_or(L""));
    const RedirectStep step = redirectStep(method, url, static_cast<int>(exchange.status), location);
    if (step.verdict == RedirectVerdict::NotARedirect) return exchange;
    if (step.verdict == RedirectVerdict::Refuse || redirects == kMaxHttpRedirects) {
      ::OutputDebugStringW(L"WinHttpDownload: a redirect that is not followed\n");
      return {};
    }
    url = step.url;
  }
}

WinHttpDownload::Exchange WinHttpDownload::sendOnce(const wchar_t* verb, const std::string& url, std::int64_t rangeFrom,
                                                    const std::string& ifRange) {
  Exchange exchange;
  const auto target = crackHttpUrl(url);
  if (!target || !session_) return exchange;
  exchange.connection.reset(::WinHttpConnect(session_.get(), target->host.c_str(), target->port, 0));
  if (!exchange.connection) {
    logLastError(L"WinHttpConnect");
    return exchange;
  }
  // A secure request gets the system's certificate checks; nothing here switches them off.
  WinHttpHandle request(::WinHttpOpenRequest(exchange.connection.get(), verb, target->path.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             target->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) {
    logLastError(L"WinHttpOpenRequest");
    return exchange;
  }
  // Redirects are followed above, by the program's own rules.
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects)) {
    logLastError(L"WinHttpSetOption");
    return exchange;
  }
  std::wstring headers = kRequestHeaders;
  if (rangeFrom > 0) {
    headers += L"\r\nRange: bytes=" + std::to_wstring(rangeFrom) + L"-\r\nIf-Range: " + toWide(ifRange);
  }
  if (!::WinHttpAddRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    logLastError(L"WinHttpAddRequestHeaders");
    return exchange;
  }
  if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    logLastError(L"WinHttpSendRequest");  // no connection, refused, timed out, certificate refused
    return exchange;
  }
  DWORD size = sizeof exchange.status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &exchange.status, &size, WINHTTP_NO_HEADER_INDEX)) {
    logLastError(L"WinHttpQueryHeaders");
    return exchange;
  }
  // A coded body is not the file's bytes, whatever its length says.
  if (contentCodingOf(fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_CONTENT_ENCODING).value_or(L""))) !=
      ContentCoding::Identity) {
    ::OutputDebugStringW(L"WinHttpDownload: a compressed reply to a download\n");
    return exchange;
  }
  exchange.request = std::move(request);
  return exchange;
}

std::optional<std::int64_t> WinHttpDownload::contentLength() {
  const Exchange exchange = send(L"HEAD", url_);
  if (!exchange.request || exchange.status != 200) return std::nullopt;
  return contentLengthOf(exchange.request.get());
}

std::optional<std::string> WinHttpDownload::fetchSmallFile(const std::string& url, std::size_t maxBytes) {
  const Exchange exchange = send(L"GET", url);
  if (!exchange.request || exchange.status != 200) return std::nullopt;
  const HINTERNET request = exchange.request.get();
  const auto length = contentLengthOf(request);
  if (length && *length > static_cast<std::int64_t>(maxBytes)) return std::nullopt;
  std::string body;
  for (;;) {
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(request, &available)) {
      logLastError(L"WinHttpQueryDataAvailable");
      return std::nullopt;
    }
    if (available == 0) break;
    // One byte more than allowed is enough to know it is too long.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(available, maxBytes + 1 - body.size()));
    std::string piece(wanted, '\0');
    DWORD got = 0;
    if (!::WinHttpReadData(request, piece.data(), wanted, &got)) {
      logLastError(L"WinHttpReadData");
      return std::nullopt;
    }
    if (got == 0) break;
    body.append(piece.data(), got);
    if (body.size() > maxBytes) return std::nullopt;
  }
  if (length && static_cast<std::int64_t>(body.size()) != *length) return std::nullopt;
  return body;
}

DownloadEnd WinHttpDownload::download(HANDLE file, std::int64_t total, DownloadShared& shared) {
  std::int64_t have = std::clamp<std::int64_t>(shared.received.load(), 0, total);
  if (have == total) return DownloadEnd::Complete;
  if (shared.pauseRequested.load()) return DownloadEnd::Paused;
  // Bytes of a file that nothing names could be followed by another file's: start over.
  if (have > 0 && shared.validator.empty()) {
    if (!startOver(file, shared)) return DownloadEnd::WriteFailed;
    have = 0;
  }
  const Exchange exchange = send(L"GET", url_, have, shared.validator);
  if (!exchange.request) return DownloadEnd::Interrupted;
  const HINTERNET request = exchange.request.get();
  const std::wstring range = winHttpHeader(request, WINHTTP_QUERY_CONTENT_RANGE).value_or(L"");
  const std::string etag = fromWide(winHttpHeader(request, WINHTTP_QUERY_ETAG).value_or(L""));
  const std::string lastModified = fromWide(winHttpHeader(request, WINHTTP_QUERY_LAST_MODIFIED).value_or(L""));
  switch (useOfReply(have, total, static_cast<int>(exchange.status), contentLengthOf(request), fromWide(range))) {
    case ReplyUse::Append:
      // A server that ignored If-Range sent the end of another file: ask for the whole one.
      if (!isPartOfFile(shared.validator, etag, lastModified)) {
        if (!startOver(file, shared)) return DownloadEnd::WriteFailed;
        return download(file, total, shared);
      }
      break;
    case ReplyUse::Restart:
      have = 0;
      if (!startOver(file, shared)) return DownloadEnd::WriteFailed;
      shared.validator = resumeValidator(etag, lastModified);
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
