/*
 * Writes the text parts of HTTP responses. reasonPhrase maps a status to its phrase.
 * appendResponseHead appends the status line, fixed headers, optional headers and the connection
 * header to a caller's buffer, ending with the blank line. httpDate formats Unix seconds in the
 * IMF-fixdate form used by the Date header. It uses civilFromDays for the calendar part and
 * derives the weekday from the day count.
 */
#include "service/http/HttpMessage.h"

#include <cstdio>

#include "service/draws/BeijingTime.h"

namespace k3::drawd {

// Any status not listed gets "Unknown".
std::string_view reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

void appendResponseHead(std::string& out, const HttpResponse& response, std::uint64_t contentLength, bool keepAlive,
                        std::string_view date) {
  char statusLine[64];
  // n is the length written; the buffer easily holds "HTTP/1.1 " and any int, so n never exceeds
  // it.
  const int n = std::snprintf(statusLine, sizeof statusLine, "HTTP/1.1 %d ", response.status);
  out.append(statusLine, static_cast<std::size_t>(n));
  out += reasonPhrase(response.status);
  out += "\r\nServer: k3drawd\r\nDate: ";
  out += date;
  // Content-Type, Cache-Control and Allow appear only when set; Content-Length is always written.
  if (!response.contentType.empty()) {
    out += "\r\nContent-Type: ";
    out += response.contentType;
  }
  out += "\r\nContent-Length: ";
  out += std::to_string(contentLength);
  if (!response.cacheControl.empty()) {
    out += "\r\nCache-Control: ";
    out += response.cacheControl;
  }
  if (!response.allow.empty()) {
    out += "\r\nAllow: ";
    out += response.allow;
  }
  // The double CRLF ends the head, so the body can follow directly.
  out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
}

std::string httpDate(std::int64_t unixSeconds) {
  // Day 0, 1970-01-01, was a Thursday, so the table starts there and indexes by days modulo 7.
  static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Floor division: −1 gives day −1 and secondOfDay 86399, that is 23:59:59 on 1969-12-31.
  const std::int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
  const auto secondOfDay = static_cast<int>(unixSeconds - days * 86400);
  const CivilDate date = civilFromDays(days);
  char text[40];
  // The double modulo keeps the weekday index in 0..6 for negative day counts.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[((days % 7) + 7) % 7], date.day,
                kMonths[date.month - 1], date.year, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

}  // namespace k3::drawd
