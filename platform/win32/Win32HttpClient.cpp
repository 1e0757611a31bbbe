#include "platform/win32/Win32HttpClient.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/WinHttpSession.h"

namespace k3 {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr DWORD kReadBytes = 64 * 1024;
constexpr std::size_t kInitialBodyReserve = 1 << 20;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  HINTERNET get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

class Deadline {
 public:
  Deadline(SteadyClock::time_point start, int ms) : end_(start + std::chrono::milliseconds(std::max(ms, 1))) {}
  // What is left, rounded up; 0 once passed.  WinHTTP reads 0 as "no time-out", so callers
  // must stop at 0 rather than pass it on.
  DWORD remainingMs() const {
    const auto left = end_ - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) return 0;
    return static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }

 private:
  SteadyClock::time_point end_;
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// A header name as HTTP allows it; anything else could smuggle a second header or request.
bool isToken(std::string_view name) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

bool isFieldValue(std::string_view value) { return value.find_first_of(std::string_view("\r\n\0", 3)) == value.npos; }

// Caller's headers go in as given; the first of each name replaces WinHTTP's own (User-Agent,
// Connection), a repeated name is added beside it.  Host and the body's framing stay WinHTTP's.
bool addHeaders(HINTERNET request, const HttpHeaders& headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const auto& [name, value] = headers[i];
    if (!isToken(name) || !isFieldValue(value)) return false;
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

std::optional<std::int64_t> parseContentLength(std::wstring_view text) {
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t length = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    length = length * 10 + (c - L'0');
  }
  return length;
}

bool hasNoBody(std::wstring_view verb, DWORD status) {
  return verb == L"HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

void Win32HttpClient::SessionCloser::operator()(void* session) const { ::WinHttpCloseHandle(session); }

Win32HttpClient::Win32HttpClient(HttpTimeouts timeouts, const std::string& userAgent) : timeouts_(timeouts) {
  session_.reset(openWinHttpSession(toWide(userAgent).c_str()));
}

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

  const InternetHandle connection(::WinHttpConnect(session_.get(), cracked->host.c_str(), cracked->port, 0));
  if (!connection.valid()) {
    logLastError(L"WinHttpConnect");
    return {};
  }
  // A secure request gets the system's certificate checks, and no flag ever switches them off:
  // a certificate that does not check out fails the exchange.
  const InternetHandle request(::WinHttpOpenRequest(connection.get(), verb, cracked->path.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                    cracked->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request.valid()) {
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
  const Deadline deadline(sending.at.value_or(sendCalled), replyMs);

  DWORD wait = deadline.remainingMs();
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
    contentLength = parseContentLength(*text);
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
      wait = deadline.remainingMs();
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
  reply.location = fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_LOCATION).value_or(L""));
  reply.contentEncoding = fromWide(winHttpHeader(request.get(), WINHTTP_QUERY_CONTENT_ENCODING).value_or(L""));
  return reply;
}

}  // namespace k3
