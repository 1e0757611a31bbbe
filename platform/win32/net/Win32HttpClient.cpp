#include "platform/win32/net/Win32HttpClient.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/net/WinHttpSession.h"

namespace k3 {
namespace {

using SteadyClock = HttpDeadline::Clock;

constexpr DWORD kReadBytes = 64 * 1024;
constexpr std::size_t kInitialBodyReserve = 1 << 20;

// What is left of the reply's time.  WinHTTP reads 0 as "no time-out", so callers must stop at
// 0 rather than pass it on.
DWORD remainingMs(const HttpDeadline& deadline) { return static_cast<DWORD>(deadline.remainingMs()); }

// Caller's headers go in as given; the first of each name replaces WinHTTP's own (User-Agent,
// Connection), a repeated name is added beside it.  Host and the body's framing stay WinHTTP's.
bool addHeaders(HINTERNET request, const HttpHeaders& headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto& [name, value] = headers[i];
    if (!isHttpToken(name) || !isHttpFieldValue(value)) return false;
    if (equalsIgnoringCase(name, "Host") || equalsIgnoringCase(name, "Content-Length") ||
        equalsIgnoringCase(name, "Transfer-Encoding")) {
      continue;
    }
    const bool repeated = std::any_of(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const auto& earlier) { return equalsIgnoringCase(earlier.first, name); });
    const std::wstring line = toWide(name + ": " + value);
    const DWORD flags = WINHTTP_ADDREQ_FLAG_ADD | (repeated ? 0 : WINHTTP_ADDREQ_FLAG_REPLACE);
    if (!::WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(line.size()), flags)) {
      logLastError(L"WinHttpAddRequestHeaders");
      return false;
    }
  }
  return true;
}

bool setTimeoutOption(HINTERNET request, DWORD option, DWORD ms) {
  return ::WinHttpSetOption(request, option, &ms, sizeof ms) != FALSE;
}

// The reply time starts when the request goes out, after connecting: WinHTTP does both in
// one call, so the moment comes from its status callback.
struct SendingTime {
  std::optional<SteadyClock::time_point> at;
};

void CALLBACK onRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || context == 0) return;
  auto* sending = reinterpret_cast<SendingTime*>(context);
  if (!sending->at) sending->at = SteadyClock::now();
}

bool hasNoBody(std::wstring_view verb, DWORD status) {
  return verb == L"HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

Win32HttpClient::Win32HttpClient(HttpTimeouts timeouts, const std::string& userAgent)
    : timeouts_(timeouts), session_(openWinHttpSession(userAgent)) {}

Win32HttpClient::~Win32HttpClient() = default;

HttpReply Win32HttpClient::post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
  return exchange({"POST", url, headers, &body});
}

HttpReply Win32HttpClient::get(const std::string& url) { return exchange({"GET", url, {}, nullptr}); }

HttpReply Win32HttpClient::head(const std::string& url) { return exchange({"HEAD", url, {}, nullptr}); }

HttpReply Win32HttpClient::exchange(SingleRequest request) {
  return exchangeFollowingRedirects(std::move(request), kMaxBodyBytes,
                                    [this](const SingleRequest& single) { return exchangeOnce(single); });
}

SingleReply Win32HttpClient::exchangeOnce(const SingleRequest& single) {
  if (!session_) return {};
  const auto cracked = crackHttpUrl(single.url);
  if (!cracked) return {};
  const std::wstring method = toWide(single.method);
  const wchar_t* verb = method.c_str();
  const std::string* body = single.body;
  const HttpHeaders& headers = single.headers;
  if (body != nullptr && body->size() > MAXDWORD) return {};

  const WinHttpHandle connection(::WinHttpConnect(session_.get(), cracked->host.c_str(), cracked->port, 0));
  if (!connection) {
    logLastError(L"WinHttpConnect");
    return {};
  }
  // A secure request gets the system's certificate checks, and no flag ever switches them off:
  // a certificate that does not check out fails the exchange.
  const WinHttpHandle request(::WinHttpOpenRequest(connection.get(), verb, cracked->path.c_str(), nullptr,
                                                   WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                   cracked->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) {
    logLastError(L"WinHttpOpenRequest");
    return {};
  }
  const int connectMs = std::max(timeouts_.connectMs, 1);
  const int replyMs = std::max(timeouts_.replyMs, 1);
  // Each WinHTTP time-out bounds one step; the reply's whole deadline is kept below.
  if (!::WinHttpSetTimeouts(request.get(), connectMs, connectMs, replyMs, replyMs) ||
      !setTimeoutOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(replyMs))) {
    logLastError(L"WinHttpSetTimeouts");
    return {};
  }
  // Redirects are followed by the caller, by rules that do not depend on the Windows version.
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects)) {
    logLastError(L"WinHttpSetOption");
    return {};
  }
  if (!addHeaders(request.get(), headers)) return {};

  SendingTime sending;
  ::WinHttpSetStatusCallback(request.get(), onRequestStatus, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0);
  const auto sendCalled = SteadyClock::now();
  const DWORD bodySize = body != nullptr ? static_cast<DWORD>(body->size()) : 0;
  void* bodyBytes = body != nullptr && !body->empty() ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA;
  if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, bodyBytes, bodySize, bodySize,
                            reinterpret_cast<DWORD_PTR>(&sending))) {
    logLastError(L"WinHttpSendRequest");  // no connection, refused, timed out, certificate refused
    return {};
  }
  const HttpDeadline deadline(replyMs, sending.at.value_or(sendCalled));

  DWORD wait = remainingMs(deadline);
  if (wait == 0 || !setTimeoutOption(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, wait) ||
      !setTimeoutOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, wait) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    logLastError(L"WinHttpReceiveResponse");
    return {};
  }

  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
    logLastError(L"WinHttpQueryHeaders");
    return {};
  }
  std::optional<std::int64_t> contentLength;
  if (const auto text = winHttpHeader(request.get(), WINHTTP_QUERY_CONTENT_LENGTH)) {
    contentLength = parseContentLength(fromWide(*text));
    if (!contentLength) return {};
  }
  const bool hasTransferCoding = winHttpHeader(request.get(), WINHTTP_QUERY_TRANSFER_ENCODING).has_value();

  std::string replyBody;
  if (!hasNoBody(verb, status)) {
    if (contentLength && !hasTransferCoding) {
      if (*contentLength > static_cast<std::int64_t>(kMaxBodyBytes)) return {};
      replyBody.reserve(std::min(static_cast<std::size_t>(*contentLength), kInitialBodyReserve));
    }
    for (;;) {
      // A fresh bound for every wait, so a server that sends a byte now and then still ends
      // the call at the deadline.  Reading only what is there keeps each wait short: Wine's
      // WinHttpReadData waits until the whole buffer is full.
      wait = remainingMs(deadline);
      if (wait == 0 || !setTimeoutOption(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, wait)) return {};
      DWORD available = 0;
      if (!::WinHttpQueryDataAvailable(request.get(), &available)) {
        logLastError(L"WinHttpQueryDataAvailable");
        return {};
      }
      if (available == 0) break;
      const DWORD wanted = std::min(available, kReadBytes);
      const std::size_t had = replyBody.size();
      replyBody.resize(had + wanted);
      DWORD got = 0;
      if (!::WinHttpReadData(request.get(), replyBody.data() + had, wanted, &got)) {
        logLastError(L"WinHttpReadData");
        return {};
      }
      replyBody.resize(had + got);
      if (got == 0) break;
      if (replyBody.size() > kMaxBodyBytes) return {};
    }
    // WinHTTP may take a connection closed early for the end of the body.
    if (contentLength && !hasTransferCoding && static_cast<std::int64_t>(replyBody.size()) != *contentLength) return {};
  }

  SingleReply reply;
  reply.reply.exchanged = true;
  reply.reply.status = static_cast<int>(status);
  reply.reply.body = std::move(replyBody);
  reply.reply.contentLength = contentLength.value_or(-1);
  // WinHTTP keeps the blanks after a value; the other client and the header's rules drop them.
  const std::string date = fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_DATE).value_or(L""));
  reply.reply.date = std::string(trimmedHttpBlanks(date));
  reply.location = fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_LOCATION).value_or(L""));
  reply.contentEncoding = fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_CONTENT_ENCODING).value_or(L""));
  return reply;
}

}  // namespace k3
