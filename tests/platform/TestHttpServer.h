#pragma once
// A small HTTP server on 127.0.0.1 for the tests of the real HTTP clients: it answers each
// connection from a script, byte for byte, and keeps the requests it received.  Plain
// sockets on Linux, Winsock on Windows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HttpClient.h"

namespace k3::test {

struct ScriptedReply {
  std::vector<std::string> pieces;  // sent in turn, as they are
  int pauseMs = 0;                  // before every piece but the first
  std::size_t fillerBytes = 0;      // then this many 'x' bytes
  bool hangUp = true;               // false: keep the connection until the client leaves
};

// Sends `bytes` and closes the connection.
ScriptedReply replyOf(std::string bytes);
// Sends `bytes` and keeps the connection until the client leaves.
ScriptedReply keptOpen(std::string bytes);
// Reads the request and never answers.
ScriptedReply silence();

struct RecordedRequest {
  std::string method;
  std::string target;
  std::string version;
  HttpHeaders headers;  // in the order received
  std::string body;
  // The values of every header of that name, whatever its case.
  std::vector<std::string> values(std::string_view name) const;
};

class TestHttpServer {
 public:
  // The n-th connection gets script[n]; later ones get the last entry again.
  explicit TestHttpServer(std::vector<ScriptedReply> script);
  explicit TestHttpServer(ScriptedReply reply) : TestHttpServer(std::vector<ScriptedReply>{std::move(reply)}) {}
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" followed by `target`.
  std::string url(std::string_view target) const;
  std::vector<RecordedRequest> requests() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A loopback port that is taken but never listens: a connection there is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string url(std::string_view target) const;

 private:
  std::uintptr_t socket_;
  int port_ = 0;
};

}  // namespace k3::test
