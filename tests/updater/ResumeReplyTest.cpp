// How a reply continues the temporary file: the rest after a Range request, the whole file
// from a server that ignores Range, and every reply that must not be written.
#include <gtest/gtest.h>

#include "updater/ResumeReply.h"

namespace k3 {
namespace {

TEST(ResumeReply, EachReplyAndItsUse) {
  constexpr std::int64_t kTotal = 1000;
  const struct {
    const char* name;
    std::int64_t have;
    int status;
    std::optional<std::int64_t> contentLength;
    const char* contentRange;
    ReplyUse use;
  } cases[] = {
      {"first request", 0, 200, kTotal, "", ReplyUse::Restart},
      {"first request, no length", 0, 200, std::nullopt, "", ReplyUse::Restart},
      {"first request, other length", 0, 200, 999, "", ReplyUse::LengthChanged},
      {"the rest", 100, 206, 900, "bytes 100-999/1000", ReplyUse::Append},
      {"the rest, no length", 100, 206, std::nullopt, "bytes 100-999/1000", ReplyUse::Append},
      {"the rest, trailing space", 100, 206, 900, "bytes 100-999/1000  ", ReplyUse::Append},
      {"Range ignored", 100, 200, kTotal, "", ReplyUse::Restart},
      {"Range ignored, other length", 100, 200, 2000, "", ReplyUse::LengthChanged},
      {"part from elsewhere", 100, 206, 1000, "bytes 0-999/1000", ReplyUse::Unusable},
      {"part short of the end", 100, 206, 899, "bytes 100-998/1000", ReplyUse::Unusable},
      {"part of a longer file", 100, 206, 900, "bytes 100-999/2000", ReplyUse::Unusable},
      {"part of an unknown length", 100, 206, 900, "bytes 100-999/*", ReplyUse::Unusable},
      {"part with a wrong length", 100, 206, 10, "bytes 100-999/1000", ReplyUse::Unusable},
      {"part without a range", 100, 206, 900, "", ReplyUse::Unusable},
      {"part in another unit", 100, 206, 900, "items 100-999/1000", ReplyUse::Unusable},
      {"part with junk", 100, 206, 900, "bytes 100-999/1000x", ReplyUse::Unusable},
      {"part with two spaces", 100, 206, 900, "bytes  100-999/1000", ReplyUse::Unusable},
      {"part with a huge number", 100, 206, 900, "bytes 100-999/1000000000000000000000", ReplyUse::Unusable},
      {"part not asked for", 0, 206, 1000, "bytes 0-999/1000", ReplyUse::Unusable},
      {"range not satisfiable", 100, 416, std::nullopt, "bytes */1000", ReplyUse::Unusable},
      {"not found", 0, 404, 20, "", ReplyUse::Unusable},
      {"server error", 100, 503, 0, "", ReplyUse::Unusable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(useOfReply(c.have, kTotal, c.status, c.contentLength, c.contentRange), c.use) << c.name;
  }
}

// A resume names the file it continues (If-Range), so that a file that changed on the server
// comes whole rather than as the end of another one.  If-Range takes a strong entity tag, or
// the date when there is no tag; a weak tag alone names no file exactly.
TEST(ResumeReply, TheValidatorOfTheFileStarted) {
  const struct {
    const char* etag;
    const char* lastModified;
    const char* validator;
  } cases[] = {
      {"\"v1\"", "", "\"v1\""},
      {"\"v1\"", "Tue, 15 Dec 2026 08:00:00 GMT", "\"v1\""},
      {"  \"v1\" ", "", "\"v1\""},
      {"", "Tue, 15 Dec 2026 08:00:00 GMT", "Tue, 15 Dec 2026 08:00:00 GMT"},
      {"W/\"v1\"", "Tue, 15 Dec 2026 08:00:00 GMT", "Tue, 15 Dec 2026 08:00:00 GMT"},
      {"W/\"v1\"", "", ""},
      {"", "", ""},
      {"v1", "", ""},  // not a quoted tag
      {"\"v\r\n1\"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resumeValidator(c.etag, c.lastModified), c.validator) << c.etag << " / " << c.lastModified;
  }
}

TEST(ResumeReply, APartOfAnotherFileIsNoPartOfOurs) {
  const std::string date = "Tue, 15 Dec 2026 08:00:00 GMT";
  EXPECT_TRUE(isPartOfFile("\"v1\"", "\"v1\"", ""));
  EXPECT_TRUE(isPartOfFile("\"v1\"", "", date));  // the part names no tag: If-Range vouched for it
  EXPECT_FALSE(isPartOfFile("\"v1\"", "\"v2\"", date));
  EXPECT_FALSE(isPartOfFile("\"v1\"", "W/\"v1\"", ""));
  EXPECT_TRUE(isPartOfFile(date, "", date));
  EXPECT_TRUE(isPartOfFile(date, "\"v9\"", date));  // a tag we never had does not count against it
  EXPECT_FALSE(isPartOfFile(date, "", "Wed, 16 Dec 2026 08:00:00 GMT"));
  EXPECT_TRUE(isPartOfFile(date, "", ""));
}

}  // namespace
}  // namespace k3
