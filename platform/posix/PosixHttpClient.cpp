#include "platform/posix/PosixHttpClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/HttpText.h"
#include "platform/posix/PosixOwners.h"

namespace k3 {
namespace {

// Each line counts its length plus one byte for its line end.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;  // one header block, status line included
constexpr std::size_t kMaxChunkLineBytes = 4 * 1024;
constexpr std::size_t kReadBytes = 64 * 1024;
// Caps the up-front reservation, so a large Content-Length does not allocate its whole size before
// bytes arrive.
constexpr std::size_t kInitialBodyReserve = 1 << 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Url {
  std::string host;        // for the resolver: no brackets around an IPv6 address
  std::string port;        // decimal
  std::string hostHeader;  // as the Host header carries it
  std::string target;      // path and query
};

// Bytes that cannot stand in a request line are sent percent-escaped, as a browser does.
std::string escapedTarget(std::string_view target) {
  // A space becomes "%20" and byte 0xE4 "%E4"; '%' itself passes unchanged, so an escaped target
  // is not escaped twice.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::optional<Url> parseUrl(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() < kScheme.size() || !equalsIgnoringCase(url.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  const auto authorityEnd = url.find_first_of("/?#");
  const std::string_view authority = url.substr(0, authorityEnd);
  std::string_view rest = authorityEnd == url.npos ? std::string_view() : url.substr(authorityEnd);
  rest = rest.substr(0, rest.find('#'));  // a fragment stays with the client

  std::string_view host;
  std::string_view port;
  bool bracketed = false;
  // "[::1]:8080" gives host "::1" and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == authority.npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      // After ']' only ":port" may follow.
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
    bracketed = true;
  } else {
    // The last colon splits host and port: "h:81" gives host "h" and port "81".
    const auto colon = authority.rfind(':');
    host = authority.substr(0, colon);
    if (colon != authority.npos) port = authority.substr(colon + 1);
  }
  const bool hostIsClean = std::all_of(host.begin(), host.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // '@' is refused, so an address with "user@" before its host fails.
    return byte > 0x20 && byte < 0x7F && c != '@' && c != '[' && c != ']';
  });
  if (host.empty() || !hostIsClean) return std::nullopt;

  int portNumber = 80;
  if (!port.empty()) {
    // The port must be 1 to 65535 in at most five decimal digits; "080" reads as 80, "0" and "+1"
    // fail.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
    if (error != std::errc() || end != port.data() + port.size() || port.size() > 5 || portNumber < 1 ||
        portNumber > 65535) {
      return std::nullopt;
    }
  }

  Url parsed;
  parsed.host = std::string(host);
  parsed.port = std::to_string(portNumber);
  parsed.hostHeader = bracketed ? "[" + parsed.host + "]" : parsed.host;
  if (portNumber != 80) parsed.hostHeader += ":" + parsed.port;
  // A target of "?q" is sent as "/?q" and an empty one as "/".
  if (rest.empty() || rest.front() != '/') parsed.target = "/";
  parsed.target += escapedTarget(rest);
  return parsed;
}

// The request bytes, or nothing when a header would break the request apart.
std::optional<std::string> buildRequest(std::string_view method, const Url& url, const HttpHeaders& headers,
                                        const std::string* body, const std::string& userAgent) {
  std::string request;
  request.append(method).append(" ").append(url.target).append(" HTTP/1.1\r\n");
  request.append("Host: ").append(url.hostHeader).append("\r\n");
  bool hasUserAgent = false;
  bool hasConnection = false;
  for (const auto& [name, value] : headers) {
    // One bad header fails the whole request rather than being left out.
    if (!isHttpToken(name) || !isHttpFieldValue(value)) return std::nullopt;
    // The framing is ours: a caller's length or coding could only disagree with the body sent.
    if (equalsIgnoringCase(name, "Host") || equalsIgnoringCase(name, "Content-Length") ||
        equalsIgnoringCase(name, "Transfer-Encoding")) {
      continue;
    }
    hasUserAgent = hasUserAgent || equalsIgnoringCase(name, "User-Agent");
    hasConnection = hasConnection || equalsIgnoringCase(name, "Connection");
    request.append(name).append(": ").append(value).append("\r\n");
  }
  // A caller's own User-Agent wins; the client's default is added only when it is a valid field
  // value.
  if (!hasUserAgent && !userAgent.empty() && isHttpFieldValue(userAgent)) {
    request.append("User-Agent: ").append(userAgent).append("\r\n");
  }
  // One exchange per connection: without this the server would wait for a next request.
  if (!hasConnection) request.append("Connection: close\r\n");
  // Sent whenever there is a body, so an empty body gives "Content-Length: 0".
  if (body != nullptr) request.append("Content-Length: ").append(std::to_string(body->size())).append("\r\n");
  request.append("\r\n");
  if (body != nullptr) request.append(*body);
  return request;
}

// Waits until the socket is ready for `events` (or has failed); false once the deadline passes.
bool waitFor(int fd, short events, const HttpDeadline& deadline) {
  for (;;) {
    // The wait is recomputed each round, so an interrupted poll never waits past the deadline.
    const int wait = deadline.remainingMs();
    if (wait == 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, wait);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = 0;
  int socketType = 0;
  int protocol = 0;
};

std::vector<Address> copyAddresses(const addrinfo* list) {
  std::vector<Address> addresses;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    // An address longer than sockaddr_storage cannot be copied and is skipped.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    address.family = entry->ai_family;
    address.socketType = entry->ai_socktype;
    address.protocol = entry->ai_protocol;
    addresses.push_back(address);
  }
  return addresses;
}

std::vector<Address> lookUp(const std::string& host, const std::string& port, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is always the decimal string parseUrl made, so no service name is looked up.
  hints.ai_flags = flags | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return {};
  const AddrInfoList owned(list);
  return copyAddresses(owned.get());
}

// What a resolver thread hands over; shared, because the caller may stop waiting first.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::vector<Address> addresses;
};

std::vector<Address> resolve(const Url& url, const HttpDeadline& deadline) {
  // A numeric-only lookup first: an address literal is answered at once without asking a name
  // server.
  std::vector<Address> addresses = lookUp(url.host, url.port, AI_NUMERICHOST);
  if (!addresses.empty()) return addresses;
  // getaddrinfo has no time-out of its own and can wait for a dead name server for long:
  // it runs on a helper thread that is left to finish alone when the deadline passes.
  auto pending = std::make_shared<PendingLookup>();
  try {
    // The thread holds its own copies of host and port and a share of `pending`, so it can finish
    // after resolve has returned.
    std::thread([pending, host = url.host, port = url.port] {
      std::vector<Address> found = lookUp(host, port, 0);
      const std::lock_guard lock(pending->mutex);
      pending->addresses = std::move(found);
      pending->finished = true;
      pending->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // A thread that cannot be started leaves no addresses.
    return {};
  }
  std::unique_lock lock(pending->mutex);
  // On a time-out the caller gives up; the last of the two owners frees `pending`.
  if (!pending->done.wait_until(lock, deadline.end(), [&] { return pending->finished; })) return {};
  return std::move(pending->addresses);
}

UniqueFd connectTo(const std::vector<Address>& addresses, const HttpDeadline& deadline) {
  for (const Address& address : addresses) {
    if (deadline.remainingMs() == 0) break;
    // The socket is non-blocking, so connect usually returns EINPROGRESS and completion is waited
    // for with poll.
    UniqueFd socket(::socket(address.family, address.socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol));
    if (!socket.valid()) continue;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
      return socket;
    }
    // Any other error moves on to the next address.
    if (errno != EINPROGRESS && errno != EINTR) continue;
    // A passed deadline ends the whole attempt rather than trying further addresses.
    if (!waitFor(socket.get(), POLLOUT, deadline)) break;
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the result of the finished connect; a refused address moves on to the next.
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return socket;
  }
  return UniqueFd();
}

bool sendAll(int fd, std::string_view data, const HttpDeadline& deadline) {
  while (!data.empty()) {
    if (deadline.remainingMs() == 0) return false;
    // MSG_NOSIGNAL: a server that hangs up must fail this call, not kill the process.
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The received bytes not yet taken, refilled from the socket until the deadline.
class ReplyReader {
 public:
  ReplyReader(int fd, const HttpDeadline& deadline) : fd_(fd), deadline_(deadline) {}

  // The view is only good until the next consume or fill.
  std::string_view buffered() const { return std::string_view(buffer_).substr(start_); }
  void consume(std::size_t count) {
    start_ += count;
    // Once every byte is taken the buffer starts over empty.
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
  }
  // Moves up to `count` buffered bytes to the end of `out`; returns how many.
  std::size_t takeInto(std::string& out, std::size_t count) {
    const std::string_view data = buffered().substr(0, count);
    out.append(data);
    consume(data.size());
    return data.size();
  }

  // Reads more bytes; false at the end of the stream (see ended()), on a time-out or an error.
  bool fill() {
    // Checked here too: a server that always has a little more ready never makes poll() wait.
    if (ended_ || deadline_.remainingMs() == 0) return false;
    // Taken bytes are dropped once they make up half the buffer, bounding its growth while a long
    // reply streams through.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    char chunk[kReadBytes];
    for (;;) {
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
      }
      if (got == 0) {
        ended_ = true;
        return false;
      }
      if (errno == EINTR) continue;
      // Only a socket with nothing to read waits with poll; any other error fails.
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!waitFor(fd_, POLLIN, deadline_)) return false;
    }
  }
  bool ended() const { return ended_; }

 private:
  int fd_;
  const HttpDeadline& deadline_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

// The next line without its line end (CR LF, or a bare LF from a sloppy server); nothing when
// the stream stops first or the line is longer than `limit`.
std::optional<std::string> readLine(ReplyReader& reader, std::size_t limit) {
  // Where the last search stopped, so bytes already scanned are not searched again.
  std::size_t searched = 0;
  for (;;) {
    const std::string_view data = reader.buffered();
    const auto lineFeed = data.find('\n', searched);
    if (lineFeed != data.npos) {
      // A line of exactly `limit` bytes before its LF is still accepted; readChunked relies on
      // this to take the "\r\n" after a chunk with limit 2.
      if (lineFeed > limit) return std::nullopt;
      std::string line(data.substr(0, lineFeed));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      reader.consume(lineFeed + 1);
      return line;
    }
    // More than `limit` bytes without an LF fail without reading further.
    if (data.size() > limit) return std::nullopt;
    searched = data.size();
    if (!reader.fill()) return std::nullopt;
  }
}

// "HTTP/1.1 404 Not Found" gives 404; "HTTP/1.1 200" with no reason is accepted; "HTTP/1.1 2000"
// fails on its thirteenth byte.
std::optional<int> parseStatusLine(std::string_view line) {
  // "HTTP/1.1 200 OK"; the reason may be missing.
  if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !isDigit(line[5]) || line[6] != '.' || !isDigit(line[7]) ||
      line[8] != ' ' || !isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11])) {
    return std::nullopt;
  }
  if (line.size() > 12 && line[12] != ' ') return std::nullopt;
  return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

// Chunked only when it is the last coding applied: then the chunks frame the body.
bool endsWithChunkedCoding(std::string_view codings) { return equalsIgnoringCase(lastListElement(codings), "chunked"); }

struct ReplyHead {
  int status = 0;
  // Absent when the reply has no Content-Length.
  std::optional<std::int64_t> contentLength;
  bool chunked = false;
  std::string location;
  std::string contentEncoding;
  std::string date;
};

std::optional<ReplyHead> readHead(ReplyReader& reader) {
  std::size_t left = kMaxHeaderBytes;
  const auto nextLine = [&]() -> std::optional<std::string> {
    auto line = readLine(reader, left);
    // std::min keeps the budget from wrapping below zero.
    if (line) left -= std::min(left, line->size() + 1);
    return line;
  };
  const auto statusLine = nextLine();
  if (!statusLine) return std::nullopt;
  const auto status = parseStatusLine(*statusLine);
  if (!status) return std::nullopt;
  ReplyHead head;
  head.status = *status;
  for (;;) {
    const auto line = nextLine();
    if (!line) return std::nullopt;
    // The empty line ends the head; the body starts at the next buffered byte.
    if (line->empty()) return head;
    const auto colon = line->find(':');
    // A line without ':' or with a name that is not a token fails the whole reply.
    if (colon == line->npos || !isHttpToken(std::string_view(*line).substr(0, colon))) return std::nullopt;
    const std::string_view name = std::string_view(*line).substr(0, colon);
    const std::string_view value = trimmedHttpBlanks(std::string_view(*line).substr(colon + 1));
    if (equalsIgnoringCase(name, "Content-Length")) {
      const auto length = parseContentLength(value);
      // Two different lengths leave the end of the body unknown.
      if (!length || (head.contentLength && *head.contentLength != *length)) return std::nullopt;
      head.contentLength = length;
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
      // "gzip, chunked" is chunked; "chunked, gzip" is not, and such a body is then framed by
      // Content-Length or the end of the stream.
      head.chunked = endsWithChunkedCoding(value);
    } else if (equalsIgnoringCase(name, "Location")) {
      head.location = std::string(value);
    } else if (equalsIgnoringCase(name, "Date")) {
      head.date = std::string(value);
    } else if (equalsIgnoringCase(name, "Content-Encoding")) {
      // Codings may be listed over several fields; together they are one list.
      if (!head.contentEncoding.empty()) head.contentEncoding += ", ";
      head.contentEncoding += value;
    }
  }
}

bool readFixed(ReplyReader& reader, std::size_t length, std::string& body) {
  std::size_t left = length;
  for (;;) {
    // takeInto returns what it moved, so `left` reaches 0 exactly when `length` bytes are in
    // `body`.
    left -= reader.takeInto(body, left);
    if (left == 0) return true;
    if (!reader.fill()) return false;  // cut off, or out of time
  }
}

std::optional<std::size_t> parseChunkSize(std::string_view line) {
  // Chunk extensions after ';' or blanks are ignored: "1a;x=y" gives 26.
  const auto end = line.find_first_of("; \t");
  const std::string_view digits = line.substr(0, end);
  std::size_t size = 0;
  // At most 15 hex digits; a value that still does not fit size_t fails from_chars.
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
  if (error != std::errc() || stop != digits.data() + digits.size()) return std::nullopt;
  return size;
}

bool readChunked(ReplyReader& reader, std::string& body) {
  for (;;) {
    const auto sizeLine = readLine(reader, kMaxChunkLineBytes);
    if (!sizeLine) return false;
    const auto size = parseChunkSize(*sizeLine);
    if (!size) return false;
    if (*size == 0) break;
    // Written as a subtraction so the sum cannot overflow; `body` starts empty and never passes
    // kMaxBodyBytes here.
    if (*size > PosixHttpClient::kMaxBodyBytes - body.size()) return false;
    if (!readFixed(reader, *size, body)) return false;
    // Each chunk's data must be followed by a bare line end.
    const auto chunkEnd = readLine(reader, 2);
    if (!chunkEnd || !chunkEnd->empty()) return false;
  }
  // Trailer fields, up to the empty line that ends the message.
  std::size_t left = kMaxHeaderBytes;
  for (;;) {
    const auto line = readLine(reader, left);
    if (!line) return false;
    if (line->empty()) return true;
    left -= std::min(left, line->size() + 1);
  }
}

bool readToEnd(ReplyReader& reader, std::string& body) {
  for (;;) {
    reader.takeInto(body, reader.buffered().size());
    // A body framed only by the end of the stream stops once it passes kMaxBodyBytes.
    if (body.size() > PosixHttpClient::kMaxBodyBytes) return false;
    // A fill that fails counts as a complete body only when the server closed the stream, not on a
    // time-out or an error.
    if (!reader.fill()) return reader.ended();
  }
}

bool hasNoBody(std::string_view method, int status) {
  // These replies have no body whatever their headers say, so nothing is read for them.
  return method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

PosixHttpClient::PosixHttpClient(HttpTimeouts timeouts, std::string userAgent)
    : timeouts_(timeouts), userAgent_(std::move(userAgent)) {}

HttpReply PosixHttpClient::post(const std::string& url, const HttpHeaders& headers, const std::string& body) {
  // The request keeps a pointer to the caller's body; the exchange finishes before post returns.
  return exchange({"POST", url, headers, &body});
}

HttpReply PosixHttpClient::get(const std::string& url) { return exchange({"GET", url, {}, nullptr}); }

HttpReply PosixHttpClient::head(const std::string& url) { return exchange({"HEAD", url, {}, nullptr}); }

// exchangeOnce is the SingleExchange for each hop; redirects and content decoding happen around
// it.
HttpReply PosixHttpClient::exchange(SingleRequest request) {
  return exchangeFollowingRedirects(std::move(request), kMaxBodyBytes,
                                    [this](const SingleRequest& single) { return exchangeOnce(single); });
}

SingleReply PosixHttpClient::exchangeOnce(const SingleRequest& single) const {
  const std::string_view method = single.method;
  const auto parsed = parseUrl(single.url);
  if (!parsed) return {};
  const auto request = buildRequest(method, *parsed, single.headers, single.body, userAgent_);
  if (!request) return {};

  // One deadline covers resolving and connecting together.
  const HttpDeadline connectDeadline(timeouts_.connectMs);
  const UniqueFd socket = connectTo(resolve(*parsed, connectDeadline), connectDeadline);
  if (!socket.valid()) return {};

  // The reply deadline starts after connecting and covers sending the request and reading the
  // whole reply.
  const HttpDeadline replyDeadline(timeouts_.replyMs);
  if (!sendAll(socket.get(), *request, replyDeadline)) return {};
  ReplyReader reader(socket.get(), replyDeadline);
  std::optional<ReplyHead> head;
  // Interim replies (100 Continue) come before the real one.
  do {
    head = readHead(reader);
    if (!head) return {};
  } while (head->status >= 100 && head->status < 200 && head->status != 101);

  std::string replyBody;
  if (!hasNoBody(method, head->status)) {
    bool complete = false;
    // Chunked framing takes precedence over any Content-Length.
    if (head->chunked) {
      complete = readChunked(reader, replyBody);
    } else if (head->contentLength) {
      // A declared length above kMaxBodyBytes fails before any body byte is read.
      if (*head->contentLength > static_cast<std::int64_t>(kMaxBodyBytes)) return {};
      const auto length = static_cast<std::size_t>(*head->contentLength);
      replyBody.reserve(std::min(length, kInitialBodyReserve));
      complete = readFixed(reader, length, replyBody);
    } else {
      complete = readToEnd(reader, replyBody);
    }
    if (!complete) return {};
  }

  SingleReply reply;
  reply.reply.exchanged = true;
  reply.reply.status = head->status;
  reply.reply.body = std::move(replyBody);
  // -1 when the reply had no Content-Length.
  reply.reply.contentLength = head->contentLength.value_or(-1);
  reply.reply.date = std::move(head->date);
  reply.location = std::move(head->location);
  reply.contentEncoding = std::move(head->contentEncoding);
  return reply;
}

}  // namespace k3
