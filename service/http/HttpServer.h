#pragma once
// A small HTTP/1.1 server: a few worker threads, each with its own epoll loop over
// non-blocking sockets, sharing the listening sockets.  Keep-alive and pipelining; limits on
// header and body size; time-outs for idle, slow and stalled connections; client addresses
// served in rounds, a few requests per address and round however many connections it holds,
// no reading from a client that does not read its answers, and a cap on the connections of one
// address, so that no client can hold up another.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/posix/PosixOwners.h"
#include "service/http/HttpMessage.h"
#include "service/http/HttpRequestParser.h"
#include "service/http/TrustedProxies.h"

namespace k3::drawd {

struct ServerLimits {
  HttpParseLimits parse;
  std::chrono::milliseconds requestTimeout{15000};  // from a request's first byte to its last
  std::chrono::milliseconds idleTimeout{60000};     // a connection with nothing under way
  std::chrono::milliseconds writeTimeout{30000};    // a response that makes no progress
  std::chrono::milliseconds lingerTimeout{2000};    // draining a client after a final error
  std::size_t maxConnections = 10000;
  // An office behind one NAT address may run hundreds of desktop programs.
  std::size_t maxConnectionsPerAddress = 512;
  // Requests answered for one client address, across all its connections, before the next
  // address with requests waiting gets its turn.
  int requestsPerTurn = 4;
  std::size_t maxUnsentBytes = 16 * 1024;  // above this, a connection is neither answered nor read
  // Reverse proxies whose requests name their client (X-Real-IP or X-Forwarded-For): the
  // client's turns, its share of connections and the address the handler sees go by that.
  TrustedProxies trustedProxies;
};

// Answers the requests of one worker thread.
class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  virtual HttpResponse respond(const HttpRequest& request, const Peer& peer) = 0;
  virtual HttpResponse rejectMalformed(const HttpParseResult& parse) = 0;
  virtual HttpResponse timedOut() = 0;
};

using HandlerFactory = std::function<std::unique_ptr<RequestHandler>()>;

class HttpServer {
 public:
  using Log = std::function<void(const std::string&)>;

  HttpServer(ServerLimits limits, HandlerFactory factory, Log log = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // "host:port" or "[v6]:port"; port 0 picks a free one.  Call before start.
  bool listen(const std::string& address, std::string& error);
  // The bound addresses as "ip:port", in the order they were added.
  const std::vector<std::string>& boundAddresses() const { return bound_; }
  std::uint16_t firstPort() const;

  bool start(int threads, std::string& error);
  void stop();

 private:
  class Worker;

  // Counts a connection of the address; false when it holds its share already (and the
  // refusal is logged, once a minute per address).
  bool admit(const std::string& address, std::chrono::steady_clock::time_point now);
  void release(const std::string& address);

  ServerLimits limits_;
  HandlerFactory factory_;
  Log log_;
  std::vector<UniqueFd> listeners_;
  std::vector<std::string> bound_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<std::size_t> connections_{0};
  std::mutex addressesMutex_;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::unordered_map<std::string, std::int64_t> refusalLoggedMinute_;
};

// An IPv4 or IPv6 address in text, and the same in the form the server writes peers' addresses.
bool isIpAddress(const std::string& text);
std::string canonicalIpAddress(const std::string& text);

// "host:port" split; false for a text that is not one.
bool splitHostPort(const std::string& address, std::string& host, std::string& port);

}  // namespace k3::drawd
