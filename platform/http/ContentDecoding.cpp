/*
 * Decodes HTTP bodies sent with a Content-Encoding. contentCodingOf reduces the header to one
 * coding, and decodeContent runs the body through zlib into a separate string, which replaces the
 * body only on success. Inflater wraps one z_stream that inflateOne resets for each stream, so one
 * object serves every member of a gzip body. Each output chunk is checked against the byte cap
 * before it is appended.
 */
#include "platform/http/ContentDecoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace k3 {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

ContentCoding codingNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
  // Names are compared ignoring case. An empty name, as after the comma in "gzip, ", counts as
  // identity.
  if (lower.empty() || lower == "identity") return ContentCoding::Identity;
  if (lower == "gzip" || lower == "x-gzip") return ContentCoding::Gzip;
  if (lower == "deflate") return ContentCoding::Deflate;
  return ContentCoding::Unsupported;
}

class Inflater {
 public:
  // A failed init leaves ready_ false, so inflateOne returns false and the destructor skips
  // inflateEnd.
  explicit Inflater(int windowBits) { ready_ = inflateInit2(&stream_, windowBits) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates one stream from `input`, appending to `out`; the bytes after its end are left in
  // `input`.  False for a broken or cut stream, or more than `maxBytes` in `out`.
  bool inflateOne(std::string_view& input, std::string& out, std::size_t maxBytes) {
    if (!ready_ || inflateReset(&stream_) != Z_OK) return false;
    std::array<char, 64 * 1024> buffer;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream_.avail_out = static_cast<uInt>(buffer.size());
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) return false;
      const std::size_t produced = buffer.size() - stream_.avail_out;
      // Counts the room left in a way that cannot go below zero. With maxBytes 100 and 90 bytes
      // already out, a 20-byte chunk fails because 20 > 10.
      if (produced > maxBytes - std::min(maxBytes, out.size())) return false;
      out.append(buffer.data(), produced);
      if (result == Z_STREAM_END) {
        // input.size() - avail_in is the number of bytes this stream used; the bytes after it stay
        // in input for the caller.
        input.remove_prefix(input.size() - stream_.avail_in);
        return true;
      }
      // No progress with input left to give: the stream was cut short.
      if (produced == 0 && stream_.avail_in == 0) return false;
    }
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// A zlib header: deflate with a window that fits, and the check bits right.
bool startsWithZlibHeader(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto cmf = static_cast<unsigned char>(bytes[0]);
  const auto flg = static_cast<unsigned char>(bytes[1]);
  // The common pair 0x78 0x9C passes, since 0x789C = 30876 = 31 × 996.
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

bool inflateGzip(std::string_view input, std::string& out, std::size_t maxBytes) {
  // zlib reads 15 + 16 window bits as a gzip wrapper with a 15-bit window; the -15 below selects
  // raw deflate.
  constexpr int kGzipWindow = 15 + 16;
  Inflater inflater(kGzipWindow);
  // A gzip body may hold several members one after another; they decode to their sum.
  do {
    // Bytes after a member are decoded as another member, so trailing bytes that are not a member
    // fail the whole body. An empty body fails on its first member.
    if (!inflater.inflateOne(input, out, maxBytes)) return false;
  } while (!input.empty());
  return true;
}

bool inflateDeflate(std::string_view input, std::string& out, std::size_t maxBytes) {
  constexpr int kZlibWindow = 15;
  constexpr int kRawWindow = -15;
  Inflater inflater(startsWithZlibHeader(input) ? kZlibWindow : kRawWindow);
  // Any bytes left after the one stream make the body invalid.
  return inflater.inflateOne(input, out, maxBytes) && input.empty();
}

}  // namespace

ContentCoding contentCodingOf(std::string_view contentEncoding) {
  ContentCoding found = ContentCoding::Identity;
  while (true) {
    const auto comma = contentEncoding.find(',');
    const ContentCoding coding = codingNamed(trimmed(contentEncoding.substr(0, comma)));
    if (coding != ContentCoding::Identity) {
      // "gzip, identity" gives Gzip. "gzip, gzip" and "gzip, br" give Unsupported, and so does
      // "br" alone, since it is taken as the first real coding.
      if (found != ContentCoding::Identity) return ContentCoding::Unsupported;
      found = coding;
    }
    if (comma == contentEncoding.npos) return found;
    contentEncoding.remove_prefix(comma + 1);
  }
}

bool decodeContent(ContentCoding coding, std::string& body, std::size_t maxBytes) {
  if (coding == ContentCoding::Identity) return true;
  if (coding == ContentCoding::Unsupported) return false;
  // Decoding into a fresh string leaves `body` untouched when decoding fails.
  std::string decoded;
  const bool done =
      coding == ContentCoding::Gzip ? inflateGzip(body, decoded, maxBytes) : inflateDeflate(body, decoded, maxBytes);
  if (!done) return false;
  body = std::move(decoded);
  return true;
}

}  // namespace k3
