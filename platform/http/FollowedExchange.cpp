/*
 * Runs a request through a caller-given single exchange and follows redirects as redirectStep
 * decides. It then decodes the final body according to its Content-Encoding, within maxBodyBytes.
 * A failed exchange, a refused redirect, one redirect too many or a body that cannot be decoded
 * each give a default HttpReply.
 */
#include "platform/http/FollowedExchange.h"

#include <algorithm>
#include <utility>

#include "platform/HttpText.h"
#include "platform/http/ContentDecoding.h"
#include "platform/http/HttpRedirects.h"

namespace k3 {
namespace {

bool hasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

void removeHeader(HttpHeaders& headers, std::string_view name) {
  headers.erase(std::remove_if(headers.begin(), headers.end(),
                               [&](const auto& header) { return equalsIgnoringCase(header.first, name); }),
                headers.end());
}

}  // namespace

HttpReply exchangeFollowingRedirects(SingleRequest request, std::size_t maxBodyBytes, const SingleExchange& exchange) {
  // An Accept-Encoding the caller set, matched in any case, is left as it is.
  if (!hasHeader(request.headers, "Accept-Encoding")) {
    request.headers.emplace_back("Accept-Encoding", kAcceptedContentCodings);
  }
  for (int redirects = 0;; ++redirects) {
    SingleReply single = exchange(request);
    if (!single.reply.exchanged) return {};
    const RedirectStep step = redirectStep(request.method, request.url, single.reply.status, single.location);
    if (step.verdict == RedirectVerdict::Refuse) return {};
    if (step.verdict == RedirectVerdict::Follow) {
      // Checked before following, so at most kMaxHttpRedirects redirects are followed and the next
      // one ends the exchange.
      if (redirects == kMaxHttpRedirects) return {};
      request.url = step.url;
      request.method = step.method;
      // When a redirect drops the body, its Content-Type goes with it.
      if (!step.keepsBody) {
        request.body = nullptr;
        removeHeader(request.headers, "Content-Type");
      }
      continue;
    }
    HttpReply reply = std::move(single.reply);
    const ContentCoding coding = contentCodingOf(single.contentEncoding);
    // An empty body is passed on without decoding. A decoded body gets its contentLength set to
    // the decoded size.
    if (coding != ContentCoding::Identity && !reply.body.empty()) {
      if (!decodeContent(coding, reply.body, maxBodyBytes)) return {};
      reply.contentLength = static_cast<std::int64_t>(reply.body.size());
    }
    return reply;
  }
}

}  // namespace k3
