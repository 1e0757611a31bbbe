#include "tests/platform/TestHttpServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/HttpText.h"

namespace k3::test {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
const NativeSocket kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;
constexpr int kShutdownSend = SD_SEND;
void closeSocket(NativeSocket socket) { ::closesocket(socket); }
void startSockets() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}
void setSendTimeout(NativeSocket socket, int ms) {
  const DWORD value = static_cast<DWORD>(ms);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&value), sizeof value);
}
#else
using NativeSocket = int;
const NativeSocket kNoSocket = -1;
constexpr int kSendFlags = MSG_NOSIGNAL;  // a client that gave up must not kill the test
constexpr int kShutdownSend = SHUT_WR;
void closeSocket(NativeSocket socket) { ::close(socket); }
void startSockets() {}
void setSendTimeout(NativeSocket socket, int ms) {
  const timeval value{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}
#endif

constexpr auto kPollStep = std::chrono::milliseconds(20);

NativeSocket toNative(std::uintptr_t socket) { return static_cast<NativeSocket>(socket); }

// A loopback socket bound to a free port.
NativeSocket boundLoopbackSocket(int& port) {
  startSockets();
  const NativeSocket socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == kNoSocket) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closeSocket(socket);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return socket;
}

bool readable(NativeSocket socket, std::chrono::milliseconds wait) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval timeout{0, static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count())};
  return ::select(static_cast<int>(socket) + 1, &set, nullptr, nullptr, &timeout) > 0;
}

bool sendAll(NativeSocket socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 64 * 1024));
    const auto sent = ::send(socket, bytes.data(), chunk, kSendFlags);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The request line and the headers of a request head (without its empty last line).
RecordedRequest parseHead(std::string_view head) {
  RecordedRequest request;
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart < head.size()) {
    std::size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == head.npos) lineEnd = head.size();
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const auto space1 = line.find(' ');
      const auto space2 = line.find(' ', space1 + 1);
      request.method = std::string(line.substr(0, space1));
      request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
      request.version = std::string(line.substr(space2 + 1));
      continue;
    }
    const auto colon = line.find(':');
    request.headers.emplace_back(
        std::string(line.substr(0, colon)),
        std::string(trimmedHttpBlanks(line.substr(colon == line.npos ? line.size() : colon + 1))));
  }
  return request;
}

}  // namespace

ScriptedReply replyOf(std::string bytes) { return ScriptedReply{.pieces = {std::move(bytes)}}; }

ScriptedReply keptOpen(std::string bytes) {
  ScriptedReply reply = replyOf(std::move(bytes));
  reply.hangUp = false;
  return reply;
}

ScriptedReply silence() {
  ScriptedReply reply;
  reply.hangUp = false;
  return reply;
}

std::vector<std::string> RecordedRequest::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [headerName, value] : headers) {
    if (equalsIgnoringCase(headerName, name)) found.push_back(value);
  }
  return found;
}

struct TestHttpServer::State {
  std::vector<ScriptedReply> script;
  NativeSocket listener = kNoSocket;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
  std::thread thread;

  void serve();
  void answer(NativeSocket client, const ScriptedReply& reply);
  bool readRequest(NativeSocket client);
  bool pause(int ms) const;
  void waitForClientToLeave(NativeSocket client) const;
};

void TestHttpServer::State::serve() {
  std::size_t connections = 0;
  while (!stopping) {
    if (!readable(listener, kPollStep)) continue;
    const NativeSocket client = ::accept(listener, nullptr, nullptr);
    if (client == kNoSocket) continue;
    // A client that stops reading must not block the server, nor the test's end, for good.
    setSendTimeout(client, 5000);
    answer(client, script[std::min(connections++, script.size() - 1)]);
    closeSocket(client);
  }
}

void TestHttpServer::State::answer(NativeSocket client, const ScriptedReply& reply) {
  if (!readRequest(client)) return;
  for (std::size_t i = 0; i < reply.pieces.size(); ++i) {
    if (i > 0 && !pause(reply.pauseMs)) return;
    if (!sendAll(client, reply.pieces[i])) return;
  }
  const std::string filler(64 * 1024, 'x');
  for (std::size_t left = reply.fillerBytes; left > 0;) {
    const std::size_t now = std::min(left, filler.size());
    if (!sendAll(client, std::string_view(filler).substr(0, now))) return;
    left -= now;
  }
  if (reply.hangUp) {
    ::shutdown(client, kShutdownSend);
  } else {
    waitForClientToLeave(client);
  }
}

// Reads one request (head and Content-Length body) and records it; false when the client
// left first or the server stops.
bool TestHttpServer::State::readRequest(NativeSocket client) {
  std::string received;
  std::size_t headEnd = std::string::npos;
  std::size_t wanted = std::string::npos;
  while (!stopping) {
    if (headEnd != std::string::npos && received.size() >= wanted) {
      RecordedRequest request = parseHead(std::string_view(received).substr(0, headEnd));
      request.body = received.substr(headEnd + 4, wanted - headEnd - 4);
      const std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
      return true;
    }
    if (!readable(client, kPollStep)) continue;
    char chunk[16 * 1024];
    const auto got = ::recv(client, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    received.append(chunk, static_cast<std::size_t>(got));
    if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
      const RecordedRequest head = parseHead(std::string_view(received).substr(0, headEnd));
      const auto lengths = head.values("Content-Length");
      wanted =
          headEnd + 4 + static_cast<std::size_t>(lengths.empty() ? 0 : parseContentLength(lengths.front()).value_or(0));
    }
  }
  return false;
}

bool TestHttpServer::State::pause(int ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (stopping) return false;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPollStep, end - std::chrono::steady_clock::now()));
  }
  return !stopping;
}

void TestHttpServer::State::waitForClientToLeave(NativeSocket client) const {
  while (!stopping) {
    if (!readable(client, kPollStep)) continue;
    char chunk[1024];
    if (::recv(client, chunk, sizeof chunk, 0) <= 0) return;
  }
}

TestHttpServer::TestHttpServer(std::vector<ScriptedReply> script) : state_(std::make_unique<State>()) {
  if (script.empty()) throw std::invalid_argument("empty script");
  state_->script = std::move(script);
  state_->listener = boundLoopbackSocket(state_->port);
  if (::listen(state_->listener, 16) != 0) {
    closeSocket(state_->listener);
    throw std::runtime_error("listen failed");
  }
  state_->thread = std::thread([state = state_.get()] { state->serve(); });
}

TestHttpServer::~TestHttpServer() {
  state_->stopping = true;
  state_->thread.join();
  closeSocket(state_->listener);
}

int TestHttpServer::port() const { return state_->port; }

std::string TestHttpServer::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(target);
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->requests;
}

RefusingPort::RefusingPort() : socket_(static_cast<std::uintptr_t>(boundLoopbackSocket(port_))) {}

RefusingPort::~RefusingPort() { closeSocket(toNative(socket_)); }

std::string RefusingPort::url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

}  // namespace k3::test
