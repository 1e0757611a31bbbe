#pragma once
// HTTP/1.1 requests as the server reads them and responses as it writes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace k3::drawd {

struct HttpRequest {
  std::string method;
  std::string target;  // as sent
  std::string path;    // the target's path, without query; "/" for an absolute URI without one
  int minorVersion = 1;
  std::string host;          // "" when the request has none
  std::string forwardedFor;  // the X-Forwarded-For headers' entries, joined by commas
  std::string realIp;        // X-Real-IP as sent (the last one)
  bool keepAlive = true;
  std::string body;
};

// Who sent a request.
struct Peer {
  std::string address;       // the client's IP address
  std::string localAddress;  // "ip:port" the client reached, for requests without Host
};

struct HttpResponse {
  int status = 200;
  std::string_view contentType;  // static text; empty for no body type
  std::string body;
  std::string filePath;   // when set, the body is this file, sent by the server
  bool close = false;     // close the connection after this response
  bool headOnly = false;  // HEAD: the headers of the body, without it
  std::string_view cacheControl;
  std::string_view allow;
};

inline constexpr std::string_view kTextPlain = "text/plain; charset=utf-8";
inline constexpr std::string_view kTextHtml = "text/html; charset=utf-8";
inline constexpr std::string_view kApplicationJson = "application/json; charset=utf-8";
inline constexpr std::string_view kOctetStream = "application/octet-stream";

std::string_view reasonPhrase(int status);

// Status line and headers, ending with the blank line.  `contentLength` is the body's
// (or the file's) length, announced even when no body follows (HEAD, 304).
void appendResponseHead(std::string& out, const HttpResponse& response, std::uint64_t contentLength, bool keepAlive,
                        std::string_view date);

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::int64_t unixSeconds);

}  // namespace k3::drawd
