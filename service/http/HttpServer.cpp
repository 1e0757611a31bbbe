#include "service/http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <unordered_map>

namespace k3::drawd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
constexpr std::size_t kKeptCapacity = 16 * 1024;  // buffers above this are given back once empty
constexpr off_t kSendfileChunk = 1 << 20;

std::string addressText(const sockaddr_storage& address, bool withPort) {
  char host[INET6_ADDRSTRLEN] = "";
  std::uint16_t port = 0;
  bool v6 = false;
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, host, sizeof host);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
    v6 = true;
  }
  if (!withPort) return host;
  std::string text;
  if (v6) text += '[';
  text += host;
  if (v6) text += ']';
  text += ':';
  text += std::to_string(port);
  return text;
}

}  // namespace

bool isIpAddress(const std::string& text) {
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

std::string canonicalIpAddress(const std::string& text) {
  sockaddr_storage address{};
  address.ss_family = AF_INET;
  if (inet_pton(AF_INET, text.c_str(), &reinterpret_cast<sockaddr_in&>(address).sin_addr) == 1)
    return addressText(address, false);
  address.ss_family = AF_INET6;
  if (inet_pton(AF_INET6, text.c_str(), &reinterpret_cast<sockaddr_in6&>(address).sin6_addr) == 1)
    return addressText(address, false);
  return "";
}

bool splitHostPort(const std::string& address, std::string& host, std::string& port) {
  std::size_t colon;
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
    host = address.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    host = address.substr(0, colon);
    if (host.find(':') != std::string::npos) return false;
  }
  port = address.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) > 65535) {
    return false;
  }
  if (host.empty() || host == "*") host = "0.0.0.0";
  return true;
}

// One thread with its own epoll set: the shared listeners and the connections it accepted.
class HttpServer::Worker {
 public:
  Worker(HttpServer& server, std::unique_ptr<RequestHandler> handler) : server_(server), handler_(std::move(handler)) {}
  ~Worker() {
    stop();
    for (auto& [fd, connection] : connections_) closeQuietly(*connection);
  }

  bool start(std::string& error) {
    epoll_.reset(epoll_create1(EPOLL_CLOEXEC));
    wake_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!epoll_ || !wake_) {
      error = std::string("epoll: ") + std::strerror(errno);
      return false;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = &wakeTag_;
    epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &event);
    if (!watchListeners(error)) return false;
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void stop() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
    thread_.join();
  }

 private:
  struct Connection {
    UniqueFd fd;
    std::uint64_t serial = 0;  // tells a connection from a later one on the same descriptor
    Peer peer;
    std::string in;
    std::size_t needed = 0;  // no use parsing before `in` holds this many bytes
    std::string out;
    std::size_t outSent = 0;
    UniqueFd file;  // the file being sent after `out`
    off_t fileOffset = 0;
    off_t fileEnd = 0;
    bool requestActive = false;  // part of a request is in
    bool continueSent = false;
    bool closeAfterWrite = false;
    bool peerClosed = false;
    bool lingering = false;
    bool viaProxy = false;  // from a trusted proxy: each request names its client
    // The address whose share of connections this one counts against: the peer's, or behind a
    // proxy the client of its latest request ("" before the first).
    std::string counted;
    bool waiting = false;   // in its address's queue of connections waiting for a turn
    std::size_t lingerBytes = 0;
    std::uint32_t interest = 0;
    Clock::time_point requestStart, lastActivity, lastWrite, lingerDeadline;

    bool outputPending() const { return outSent < out.size() || file.valid(); }
    std::size_t unsent() const { return out.size() - outSent; }
    // A whole request may be in the input (or an error to answer): no need to read more.
    bool requestWaiting() const { return !in.empty() && in.size() >= needed && !closeAfterWrite; }
  };

  bool watchListeners(std::string& error) {
    for (const UniqueFd& listener : server_.listeners_) {
      const int fd = listener.get();
      epoll_event event{};
      // Exclusive: one connection wakes one worker, not all of them.
      event.events = EPOLLIN | EPOLLEXCLUSIVE;
      event.data.ptr = &listenerTags_[fd];
      if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) != 0) {
        error = std::string("epoll_ctl: ") + std::strerror(errno);
        return false;
      }
    }
    return true;
  }

  void unwatchListeners() {
    for (const UniqueFd& listener : server_.listeners_) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listener.get(), nullptr);
  }

  void run() {
    const auto& limits = server_.limits_;
    const auto shortest =
        std::min({limits.requestTimeout, limits.idleTimeout, limits.writeTimeout, limits.lingerTimeout});
    const auto sweepEvery = std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    Clock::time_point nextSweep = Clock::now() + sweepEvery;
    std::vector<epoll_event> events(256);
    while (true) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now()).count();
      // Connections with requests waiting for their turn: look for new events without waiting.
      const int count = epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                   round_.empty() ? static_cast<int>(std::max<long long>(wait, 0) + 1) : 0);
      now_ = Clock::now();
      updateDate();
      for (int i = 0; i < count; ++i) {
        void* tag = events[i].data.ptr;
        if (tag == &wakeTag_) return;
        if (const auto listener = listenerOf(tag); listener >= 0) {
          acceptAll(listener);
          continue;
        }
        onEvents(*static_cast<Connection*>(tag), events[i].events);
      }
      giveTurns();
      if (now_ >= nextSweep) {
        sweep();
        nextSweep = now_ + sweepEvery;
      }
    }
  }

  // One round: each address with requests waiting gets one turn, shared by its connections in
  // order, so that an address's share does not grow with the connections it opens.
  void giveTurns() {
    if (round_.empty()) return;
    std::vector<std::string> round;
    round.swap(round_);
    for (std::string& address : round) {
      // A reference, not an iterator: it stays valid when the map grows.
      std::deque<WaitingTurn>& queue = waitingByAddress_.find(address)->second;
      int budget = server_.limits_.requestsPerTurn;
      while (budget > 0 && !queue.empty()) {
        const WaitingTurn next = queue.front();
        queue.pop_front();
        const auto it = connections_.find(next.fd);
        // A closed connection's descriptor may belong to a new connection by now.
        if (it == connections_.end() || it->second->serial != next.serial) continue;
        Connection& c = *it->second;
        c.waiting = false;
        // A visit that answers nothing (a request still incomplete) costs one all the same.
        budget -= std::max(advance(c, budget), 1);
      }
      if (queue.empty()) {
        waitingByAddress_.erase(address);
      } else {
        round_.push_back(std::move(address));
      }
    }
  }

  void waitForTurn(Connection& c) {
    if (c.waiting) return;
    c.waiting = true;
    const std::string address = turnAddress(c);
    auto [queue, added] = waitingByAddress_.try_emplace(address);
    queue->second.push_back({c.fd.get(), c.serial});
    if (added) round_.push_back(address);
  }

  // Whose turn the connection's next request takes: behind a trusted proxy, the client the
  // request names.
  std::string turnAddress(const Connection& c) const {
    if (!c.viaProxy) return c.peer.address;
    const HttpParseResult parse = parseHttpRequest(c.in, server_.limits_.parse);
    if (parse.state != HttpParseState::kComplete) return c.peer.address;
    std::string client = server_.limits_.trustedProxies.clientOf(parse.request);
    return client.empty() ? c.peer.address : client;
  }

  int listenerOf(void* tag) const {
    for (const auto& [fd, listenerTag] : listenerTags_) {
      if (tag == &listenerTag) return fd;
    }
    return -1;
  }

  void updateDate() {
    const std::time_t second = std::time(nullptr);
    if (second != dateSecond_) {
      dateSecond_ = second;
      date_ = httpDate(second);
    }
    if (acceptPaused_ && now_ >= acceptResume_) {
      acceptPaused_ = false;
      std::string ignored;
      watchListeners(ignored);
    }
  }

  void acceptAll(int listener) {
    for (int i = 0; i < 64; ++i) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      UniqueFd accepted(
          accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!accepted) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: the listener would stay readable and spin this loop.
          unwatchListeners();
          acceptPaused_ = true;
          acceptResume_ = now_ + std::chrono::milliseconds(100);
        }
        return;
      }
      if (server_.connections_.fetch_add(1) >= server_.limits_.maxConnections) {
        server_.connections_.fetch_sub(1);
        static constexpr char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        [[maybe_unused]] const auto sent = ::send(accepted.get(), kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
        continue;
      }
      std::string client = addressText(address, false);
      // A proxy's connection counts against the client of each request it carries instead.
      const bool viaProxy = server_.limits_.trustedProxies.contains(client);
      if (!viaProxy && !server_.admit(client, now_)) {
        server_.connections_.fetch_sub(1);
        static constexpr char kTooMany[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 43\r\n"
            "Connection: close\r\nRetry-After: 10\r\n\r\n503 too many connections from your address\n";
        static_assert(sizeof "503 too many connections from your address\n" - 1 == 43);
        [[maybe_unused]] const auto sent = ::send(accepted.get(), kTooMany, sizeof kTooMany - 1, MSG_NOSIGNAL);
        continue;
      }
      const int fd = accepted.get();
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto connection = std::make_unique<Connection>();
      connection->fd = std::move(accepted);
      connection->serial = ++serials_;
      connection->viaProxy = viaProxy;
      if (!viaProxy) connection->counted = client;
      connection->peer.address = std::move(client);
      sockaddr_storage local{};
      socklen_t localLength = sizeof local;
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength);
      connection->peer.localAddress = addressText(local, true);
      connection->lastActivity = now_;
      Connection& c = *connection;
      connections_.emplace(fd, std::move(connection));
      setInterest(c, EPOLLIN, EPOLL_CTL_ADD);
    }
  }

  void setInterest(Connection& c, std::uint32_t interest, int op = EPOLL_CTL_MOD) {
    if (op == EPOLL_CTL_MOD && interest == c.interest) return;
    epoll_event event{};
    event.events = interest;
    event.data.ptr = &c;
    epoll_ctl(epoll_.get(), op, c.fd.get(), &event);
    c.interest = interest;
  }

  void onEvents(Connection& c, std::uint32_t events) {
    if (events & (EPOLLERR | EPOLLHUP)) {
      close(c);
      return;
    }
    if ((events & EPOLLIN) && !readInput(c)) return;
    advance(c, 0);
  }

  // False when the connection was closed.
  bool readInput(Connection& c) {
    while (c.lingering || wantsInput(c)) {
      const ssize_t n = ::read(c.fd.get(), buffer_, sizeof buffer_);
      if (n > 0) {
        c.lastActivity = now_;
        if (c.lingering) {
          c.lingerBytes += static_cast<std::size_t>(n);
          if (c.lingerBytes > kMaxLingerBytes) break;
          continue;
        }
        c.in.append(buffer_, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer_) break;
        continue;
      }
      if (n == 0) {
        c.peerClosed = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      close(c);
      return false;
    }
    if (c.lingering && (c.peerClosed || c.lingerBytes > kMaxLingerBytes)) {
      close(c);
      return false;
    }
    return true;
  }

  // Reading stops while the input holds a whole request that waits for its turn, and while the
  // client leaves too many answers unread: a client that only sends cannot make the server
  // hold more than about one read and one bound of answers for it.
  bool wantsInput(const Connection& c) const {
    const auto& limits = server_.limits_;
    const std::size_t cap = limits.parse.maxHeaderBytes + limits.parse.maxBodyBytes + kReadChunk;
    return !c.peerClosed && !c.closeAfterWrite && c.in.size() < cap && !c.requestWaiting() &&
           c.unsent() < limits.maxUnsentBytes;
  }

  // Answers up to `requests` requests, writes what can be written, and decides what to wait
  // for: more input, the socket, or a turn.  The number of requests answered.
  int advance(Connection& c, int requests) {
    if (c.lingering) return 0;
    // A proxy's next request may be another client's, due its own turn.
    if (c.viaProxy) requests = std::min(requests, 1);
    const int answered = requests > 0 ? answerRequests(c, requests) : 0;
    if (!flush(c)) return answered;
    if (!c.outputPending() && c.closeAfterWrite) {
      startLingering(c);
      return answered;
    }
    const bool canAnswer = c.requestWaiting() && !c.file.valid() && c.unsent() < server_.limits_.maxUnsentBytes;
    if (canAnswer) waitForTurn(c);
    if (c.peerClosed && !c.outputPending() && !canAnswer) {
      close(c);
      return answered;
    }
    std::uint32_t interest = 0;
    if (wantsInput(c)) interest |= EPOLLIN;
    if (c.outputPending()) interest |= EPOLLOUT;
    setInterest(c, interest);
    return answered;
  }

  // At most `turn` requests; the number answered.
  int answerRequests(Connection& c, int turn) {
    int answered = 0;
    while (turn-- > 0 && !c.closeAfterWrite && !c.file.valid() && c.unsent() < server_.limits_.maxUnsentBytes) {
      dropLineEnds(c);
      if (c.in.empty() || c.in.size() < c.needed) break;
      HttpParseResult parse = parseHttpRequest(c.in, server_.limits_.parse);
      if (parse.state == HttpParseState::kIncomplete) {
        c.needed = parse.neededBytes;
        if (parse.expectContinue && !c.continueSent) {
          c.out += "HTTP/1.1 100 Continue\r\n\r\n";
          c.continueSent = true;
        }
        break;
      }
      c.needed = 0;
      c.continueSent = false;
      c.requestActive = false;
      ++answered;
      if (parse.state == HttpParseState::kError) {
        c.in.clear();
        queue(c, handler_->rejectMalformed(parse), false);
        c.closeAfterWrite = true;
        break;
      }
      c.in.erase(0, parse.consumed);
      HttpResponse response;
      if (c.viaProxy) {
        std::string client = server_.limits_.trustedProxies.clientOf(parse.request);
        if (client.empty()) client = c.peer.address;
        if (!countAgainst(c, client)) {
          queue(c, tooManyConnections(), false);
          c.closeAfterWrite = true;
          break;
        }
        response = handler_->respond(parse.request, Peer{std::move(client), c.peer.localAddress});
      } else {
        response = handler_->respond(parse.request, c.peer);
      }
      const bool keepAlive = parse.request.keepAlive && !response.close;
      queue(c, std::move(response), keepAlive);
      if (!keepAlive) c.closeAfterWrite = true;
    }
    if (!c.requestActive) dropLineEnds(c);
    if (c.in.empty()) {
      c.needed = 0;
      c.requestActive = false;
      if (c.in.capacity() > kKeptCapacity) c.in.shrink_to_fit();
    } else if (!c.requestActive) {
      c.requestActive = true;
      c.requestStart = now_;
    }
    return answered;
  }

  // Line ends some clients send after a body are not the start of another request.  The count
  // of bytes needed was of the input with them, so it shrinks by as many.
  static void dropLineEnds(Connection& c) {
    const std::size_t start = std::min(c.in.find_first_not_of("\r\n"), c.in.size());
    if (start == 0) return;
    c.in.erase(0, start);
    c.needed -= std::min(c.needed, start);
  }

  void queue(Connection& c, HttpResponse response, bool keepAlive) {
    if (c.outSent > 0 && c.outSent == c.out.size()) {
      c.out.clear();
      c.outSent = 0;
    }
    UniqueFd file;
    std::uint64_t length = response.body.size();
    if (!response.filePath.empty()) {
      file.reset(::open(response.filePath.c_str(), O_RDONLY | O_CLOEXEC));
      struct stat info {};
      if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        file.reset();
        const bool headOnly = response.headOnly;
        response = HttpResponse{};
        response.status = 404;
        response.contentType = kTextPlain;
        response.body = "404 Not Found\n";
        response.headOnly = headOnly;
        length = response.body.size();
      } else {
        length = static_cast<std::uint64_t>(info.st_size);
      }
    }
    appendResponseHead(c.out, response, length, keepAlive, date_);
    if (response.headOnly) return;
    if (file) {
      c.file = std::move(file);
      c.fileOffset = 0;
      c.fileEnd = static_cast<off_t>(length);
      if (length == 0) closeFile(c);
    } else {
      c.out += response.body;
    }
  }

  void closeFile(Connection& c) { c.file.reset(); }

  // False when the connection was closed.
  bool flush(Connection& c) {
    while (c.outSent < c.out.size()) {
      const ssize_t n = ::send(c.fd.get(), c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<std::size_t>(n);
        c.lastWrite = c.lastActivity = now_;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      close(c);
      return false;
    }
    c.out.clear();
    c.outSent = 0;
    // A burst of answers must not keep its buffer for the connection's whole life.
    if (c.out.capacity() > kKeptCapacity) c.out.shrink_to_fit();
    while (c.file.valid()) {
      if (c.fileOffset >= c.fileEnd) {
        closeFile(c);
        break;
      }
      const ssize_t n =
          ::sendfile(c.fd.get(), c.file.get(), &c.fileOffset, std::min(c.fileEnd - c.fileOffset, kSendfileChunk));
      if (n > 0) {
        c.lastWrite = c.lastActivity = now_;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      // An error, or the file shrank under us: the announced length cannot be kept.
      close(c);
      return false;
    }
    return true;
  }

  // After a final answer: stop sending, but read on for a moment so that the client's
  // unread request bytes do not make the kernel reset the connection before it reads ours.
  void startLingering(Connection& c) {
    ::shutdown(c.fd.get(), SHUT_WR);
    c.lingering = true;
    c.in.clear();
    c.lingerDeadline = now_ + server_.limits_.lingerTimeout;
    setInterest(c, EPOLLIN);
  }

  void sweep() {
    const auto& limits = server_.limits_;
    std::vector<Connection*> expired, slow;
    for (auto& [fd, connection] : connections_) {
      Connection& c = *connection;
      if (c.lingering) {
        if (now_ >= c.lingerDeadline) expired.push_back(&c);
      } else if (c.outputPending()) {
        if (now_ - c.lastWrite > limits.writeTimeout) expired.push_back(&c);
      } else if (c.requestActive) {
        if (now_ - c.requestStart > limits.requestTimeout) slow.push_back(&c);
      } else if (now_ - c.lastActivity > limits.idleTimeout) {
        expired.push_back(&c);
      }
    }
    for (Connection* c : expired) close(*c);
    for (Connection* c : slow) {
      c->in.clear();
      c->requestActive = false;
      queue(*c, handler_->timedOut(), false);
      c->closeAfterWrite = true;
      c->lastWrite = now_;
      advance(*c, 0);
    }
  }

  // A proxy's connection moves to the share of the client its request is for; false when that
  // client holds its share already.
  bool countAgainst(Connection& c, const std::string& client) {
    if (client == c.counted) return true;
    if (!c.counted.empty()) server_.release(c.counted);
    c.counted.clear();
    if (!server_.admit(client, now_)) return false;
    c.counted = client;
    return true;
  }

  static HttpResponse tooManyConnections() {
    HttpResponse response;
    response.status = 503;
    response.contentType = kTextPlain;
    response.body = "503 too many connections from your address\n";
    response.close = true;
    return response;
  }

  void closeQuietly(Connection& c) {
    closeFile(c);
    c.fd.reset();
    if (!c.counted.empty()) server_.release(c.counted);
    server_.connections_.fetch_sub(1);
  }

  void close(Connection& c) {
    epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, c.fd.get(), nullptr);
    const int fd = c.fd.get();
    closeQuietly(c);
    connections_.erase(fd);
  }

  HttpServer& server_;
  std::unique_ptr<RequestHandler> handler_;
  UniqueFd epoll_;
  UniqueFd wake_;
  char wakeTag_ = 0;
  std::unordered_map<int, char> listenerTags_;
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::thread thread_;
  Clock::time_point now_ = Clock::now();
  std::time_t dateSecond_ = 0;
  std::string date_;
  bool acceptPaused_ = false;
  Clock::time_point acceptResume_;
  struct WaitingTurn {
    int fd;
    std::uint64_t serial;
  };
  // The connections of each address with requests waiting, in turn order; an address is in
  // the map exactly while it is in `round_`, the addresses due a turn in the next round.
  std::unordered_map<std::string, std::deque<WaitingTurn>> waitingByAddress_;
  std::vector<std::string> round_;
  std::uint64_t serials_ = 0;
  char buffer_[kReadChunk];
};

HttpServer::HttpServer(ServerLimits limits, HandlerFactory factory, Log log)
    : limits_(limits), factory_(std::move(factory)), log_(std::move(log)) {}

bool HttpServer::admit(const std::string& address, Clock::time_point now) {
  std::size_t held = 0;
  {
    std::lock_guard lock(addressesMutex_);
    std::size_t& count = perAddress_[address];
    if (count < limits_.maxConnectionsPerAddress) {
      ++count;
      return true;
    }
    held = count;
    const auto minute = std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count();
    // Forget old minutes now and then, so that many refused addresses cannot grow the map for ever.
    if (refusalLoggedMinute_.size() > 4096)
      std::erase_if(refusalLoggedMinute_, [&](const auto& entry) { return entry.second != minute; });
    auto [logged, first] = refusalLoggedMinute_.try_emplace(address, minute);
    if (!first && logged->second == minute) return false;
    logged->second = minute;
  }
  if (log_) {
    log_("refusing connections from " + address + " with 503: it holds " + std::to_string(held) +
         " connections already (--max-connections-per-address); further refusals of this address are logged "
         "once a minute");
  }
  return false;
}

void HttpServer::release(const std::string& address) {
  std::lock_guard lock(addressesMutex_);
  const auto it = perAddress_.find(address);
  if (it == perAddress_.end()) return;
  if (--it->second == 0) perAddress_.erase(it);
}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::listen(const std::string& address, std::string& error) {
  std::string host, port;
  if (!splitHostPort(address, host, port)) {
    error = "not an address of the form HOST:PORT: " + address;
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0) {
    error = "cannot resolve " + address + ": " + gai_strerror(rc);
    return false;
  }
  const AddrInfoList found(list);
  std::string lastError;
  bool any = false;
  for (const addrinfo* ai = found.get(); ai != nullptr; ai = ai->ai_next) {
    UniqueFd listener(::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol));
    if (!listener) continue;
    const int fd = listener.get();
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (ai->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      lastError = std::strerror(errno);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    listeners_.push_back(std::move(listener));
    bound_.push_back(addressText(bound, true));
    any = true;
  }
  if (!any) error = "cannot listen on " + address + ": " + (lastError.empty() ? "no usable address" : lastError);
  return any;
}

std::uint16_t HttpServer::firstPort() const {
  if (bound_.empty()) return 0;
  return static_cast<std::uint16_t>(std::stoi(bound_.front().substr(bound_.front().rfind(':') + 1)));
}

bool HttpServer::start(int threads, std::string& error) {
  if (listeners_.empty()) {
    error = "no address to listen on";
    return false;
  }
  // A client that goes away mid-response must not end the process (sendfile has no
  // MSG_NOSIGNAL).
  ::signal(SIGPIPE, SIG_IGN);
  for (int i = 0; i < std::max(threads, 1); ++i) {
    auto worker = std::make_unique<Worker>(*this, factory_());
    if (!worker->start(error)) {
      stop();
      return false;
    }
    workers_.push_back(std::move(worker));
  }
  return true;
}

void HttpServer::stop() {
  for (auto& worker : workers_) worker->stop();
  workers_.clear();
}

}  // namespace k3::drawd
