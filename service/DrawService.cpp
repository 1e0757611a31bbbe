/*
 * Answers each HTTP request from a DrawSnapshot. POST bodies go to the protocol handler and get
 * JSON back. GET and HEAD reach /newphase, /trend or the /download/ files, and other paths get 404
 * while other methods get 405. The release file name is taken once in the constructor, and it is
 * the only name download serves, together with the same name plus .sig. rejectMalformed and
 * timedOut build replies that close the connection.
 */
#include "service/DrawService.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "data/protocol/UrlEscape.h"
#include "service/trend/TrendPage.h"

namespace k3::drawd {
namespace {

constexpr std::string_view kDownloadPrefix = "/download/";
constexpr char kSignatureSuffix[] = ".sig";

HttpResponse textResponse(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.contentType = kTextPlain;
  response.body = std::move(body);
  return response;
}

HttpResponse notFound() { return textResponse(404, "404 Not Found\n"); }

}  // namespace

std::string hostForAddresses(const std::string& host, const std::string& fallback) {
  // Accepts only a non-empty host of at most 255 letters, digits and the characters . - : [ ] _.
  // For example, "[::1]:8080" passes, while a host that is empty or contains '/' falls back.
  const bool fit = !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']' || c == '_';
  });
  return fit ? host : fallback;
}

DrawService::DrawService(ServiceSettings settings, const CallKeys& keys)
    : settings_(std::move(settings)), protocol_(settings_, keys) {
  // The filename of "/srv/k3.tar" is "k3.tar". An empty release path leaves releaseName_ empty, so
  // every download gets 404.
  if (!settings_.releasePath.empty()) releaseName_ = std::filesystem::path(settings_.releasePath).filename().string();
}

HttpResponse DrawService::respond(const HttpRequest& request, const Peer& peer, const DrawSnapshot& draws,
                                  std::int64_t nowUnix) {
  // POST is handled before the method check, at any path, and its reply is marked no-store.
  if (request.method == "POST") {
    HttpResponse response;
    response.contentType = kApplicationJson;
    response.cacheControl = "no-store";
    response.body =
        protocol_.handle(request.body, peer.address, hostForAddresses(request.host, peer.localAddress), draws, nowUnix);
    return response;
  }
  // HEAD builds the same response as GET and is marked only through headOnly.
  const bool head = request.method == "HEAD";
  if (!head && request.method != "GET") {
    HttpResponse response = textResponse(405, "405 Method Not Allowed\n");
    response.allow = "GET, HEAD, POST";
    return response;
  }
  HttpResponse response;
  if (request.path == "/newphase") {
    response.contentType = kTextPlain;
    response.cacheControl = "no-store";
    response.body = draws.newestIssue;
  } else if (request.path == "/trend") {
    const int periods = trendPeriodsOf(request.target);
    // A zero from trendPeriodsOf is answered with 400 instead of a page.
    if (periods == 0) {
      response = textResponse(400, "400 Bad Request: periods must be 1, 2 or 3\n");
    } else {
      response.contentType = kTextHtml;
      response.cacheControl = "no-cache";
      response.body = draws.trendPage(periods);
    }
  } else if (request.path.starts_with(kDownloadPrefix)) {
    response = download(request.path, head);
  } else {
    response = notFound();
  }
  // This is set after the branches, so 400 and 404 replies to HEAD carry the flag too.
  response.headOnly = head;
  return response;
}

HttpResponse DrawService::download(const std::string& path, bool headOnly) const {
  if (releaseName_.empty()) return notFound();
  // The release, and beside it the publisher's signature that the updater checks it by.
  const std::string name = urlUnescape(path.substr(kDownloadPrefix.size()));
  const bool signature = name == releaseName_ + kSignatureSuffix;
  if (name != releaseName_ && !signature) return notFound();
  const std::string file = signature ? settings_.releasePath + kSignatureSuffix : settings_.releasePath;
  struct stat info {};
  // A missing file, or anything that is not a regular file such as a directory, gives 404 rather
  // than an error.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return notFound();
  HttpResponse response;
  response.contentType = signature ? kTextPlain : kOctetStream;
  // Only the file path is set and the body stays empty.
  response.filePath = file;
  response.headOnly = headOnly;
  return response;
}

HttpResponse DrawService::rejectMalformed(const HttpParseResult& parse) const {
  HttpResponse response;
  response.status = parse.errorStatus;
  response.close = true;
  // A POST gets a JSON error reply: 413 gets the too-large message, and every other status gets
  // the unparsable-request message.
  if (parse.isPost) {
    response.contentType = kApplicationJson;
    response.body = parse.errorStatus == 413 ? errorReply(ReplyError::kMalformed, "请求过大：请求内容超过上限")
                                             : errorReply(ReplyError::kMalformed, "请求格式错误：无法解析的HTTP请求");
  } else {
    response.contentType = kTextPlain;
    response.body = std::to_string(parse.errorStatus) + " " + std::string(reasonPhrase(parse.errorStatus)) + ": " +
                    std::string(parse.errorText) + "\n";
  }
  return response;
}

HttpResponse DrawService::timedOut() const {
  HttpResponse response = textResponse(408, "408 Request Timeout\n");
  response.close = true;
  return response;
}

}  // namespace k3::drawd
