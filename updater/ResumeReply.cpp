/*
 * Decides whether an HTTP reply to a resumed download may be appended to the bytes already on
 * disk. resumeValidator picks what identifies the file's version for the resume request: a strong
 * entity tag, or else Last-Modified. isPartOfFile checks the reply's fields against that
 * validator. useOfReply reads the status, Content-Length and Content-Range as a restart, a changed
 * length, an append or an unusable reply.
 */
#include "updater/ResumeReply.h"

#include "platform/HttpText.h"

namespace k3 {
namespace {

constexpr int kOk = 200;
constexpr int kPartialContent = 206;

// Reads decimal digits at `at`; nullopt when there are none or too many.
std::optional<std::int64_t> numberAt(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  std::int64_t value = 0;
  // Stops after 18 digits, so the value stays below 10^18 and cannot overflow.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 18) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start || (at < text.size() && text[at] >= '0' && text[at] <= '9')) return std::nullopt;
  return value;
}

// "bytes FIRST-LAST/LENGTH" naming exactly the bytes from `have` to the end of `total`.
bool isRestOfFile(std::string_view range, std::int64_t have, std::int64_t total) {
  constexpr std::string_view kUnit = "bytes ";
  while (!range.empty() && (range.back() == ' ' || range.back() == '\t')) range.remove_suffix(1);
  // The unit is compared case-sensitively, with exactly one space after it.
  if (range.substr(0, kUnit.size()) != kUnit) return false;
  std::size_t at = kUnit.size();
  const auto first = numberAt(range, at);
  if (!first || at >= range.size() || range[at++] != '-') return false;
  const auto last = numberAt(range, at);
  if (!last || at >= range.size() || range[at++] != '/') return false;
  const auto length = numberAt(range, at);
  return length && at == range.size() && *first == have && *last == total - 1 && *length == total;
}

// An entity tag that names exactly one version of a file: quoted, not marked weak.
bool isStrongEntityTag(std::string_view tag) {
  // A weak tag begins with W/, so its first character is no quote and it fails.
  return tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' &&
         tag.substr(1, tag.size() - 2).find('"') == std::string_view::npos;
}

}  // namespace

std::string resumeValidator(std::string_view etag, std::string_view lastModified) {
  etag = trimmedHttpBlanks(etag);
  lastModified = trimmedHttpBlanks(lastModified);
  // '"abc"' is kept; 'W/"abc"' falls back to Last-Modified; the result is empty when neither can
  // be used.
  if (isStrongEntityTag(etag) && isHttpFieldValue(etag)) return std::string(etag);
  if (!lastModified.empty() && isHttpFieldValue(lastModified)) return std::string(lastModified);
  return {};
}

bool isPartOfFile(std::string_view validator, std::string_view etag, std::string_view lastModified) {
  etag = trimmedHttpBlanks(etag);
  lastModified = trimmedHttpBlanks(lastModified);
  // The validator's form shows which field it came from; a reply lacking that field is taken as
  // the same file.
  if (isStrongEntityTag(validator)) return etag.empty() || etag == validator;
  return lastModified.empty() || lastModified == validator;
}

ReplyUse useOfReply(std::int64_t have, std::int64_t total, int status, std::optional<std::int64_t> contentLength,
                    std::string_view contentRange) {
  if (status == kOk) {
    // A 200 reply carries the whole file, so what is on disk is dropped; a length other than the
    // known total means the file changed. A missing Content-Length is taken as a restart.
    if (contentLength && *contentLength != total) return ReplyUse::LengthChanged;
    return ReplyUse::Restart;
  }
  // An append needs have strictly between 0 and total, a range naming exactly the missing bytes,
  // and any Content-Length equal to their count.
  if (status == kPartialContent && have > 0 && have < total && isRestOfFile(contentRange, have, total) &&
      (!contentLength || *contentLength == total - have)) {
    return ReplyUse::Append;
  }
  return ReplyUse::Unusable;
}

}  // namespace k3
