#pragma once
// Synchronous HTTP exchanges, made on the program's network worker.  Every exchange has
// time-outs: the worker takes one call after the other, and without them a dead service would
// hold up every call after the one it hangs.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace k3 {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpTimeouts {
  int connectMs = 5000;  // resolving and connecting
  int replyMs = 15000;   // sending the request and receiving the whole reply
};

struct HttpReply {
  bool exchanged = false;  // a response arrived (any status); false on no connection, time-out
  int status = 0;
  std::string body;                 // the response bytes, decoded when they came compressed
  std::int64_t contentLength = -1;  // from the header (the decoded length for a compressed reply), -1 when absent
  std::string date;                 // the Date header as sent, the server's clock; "" when absent
};

// Redirects are followed (at most five, never from https to http) and gzip or deflate replies
// decoded; a redirect not followed or a reply that cannot be decoded fails the exchange.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // url: "http://host[:port]/path" (or https:// where the client speaks it).  Bodies are bytes.
  virtual HttpReply post(const std::string& url, const HttpHeaders& headers, const std::string& body) = 0;
  virtual HttpReply get(const std::string& url) = 0;
  virtual HttpReply head(const std::string& url) = 0;
};

}  // namespace k3
