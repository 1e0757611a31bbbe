/*
 * Tests how Content-Encoding values are named and how decodeContent inflates a body in place under
 * a size limit. The compressed inputs come from the zlib helper in gzip, zlib and raw wrappers. On
 * success the body becomes the original bytes; on failure the call returns false and the body is
 * left exactly as received.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/http/ContentDecoding.h"
#include "tests/platform/CompressedBytes.h"

namespace k3::test {
namespace {

// Names are trimmed and matched without case, and "x-gzip" counts as gzip. A list with identity
// and one coding reduces to that coding, while two codings, even the same twice, are unsupported.
TEST(ContentDecodingTest, CodingNames) {
  const std::pair<const char*, ContentCoding> cases[] = {
      {"", ContentCoding::Identity},
      {"identity", ContentCoding::Identity},
      {"gzip", ContentCoding::Gzip},
      {" GZip ", ContentCoding::Gzip},
      {"x-gzip", ContentCoding::Gzip},
      {"deflate", ContentCoding::Deflate},
      {"identity, gzip", ContentCoding::Gzip},
      {"br", ContentCoding::Unsupported},
      {"compress", ContentCoding::Unsupported},
      {"gzip, deflate", ContentCoding::Unsupported},
      {"gzip, gzip", ContentCoding::Unsupported},
  };
  for (const auto& [value, coding] : cases) EXPECT_EQ(contentCodingOf(value), coding) << value;
}

TEST(ContentDecodingTest, EveryFormServersSendDecodesToTheOriginal) {
  std::string original;
  // About 29 bytes a line times 2000, roughly 58 kB, which stays well under the 1 MiB limit used
  // below.
  for (int i = 0; i < 2000; ++i) original += "20261212|+|" + std::to_string(i) + "|+|2,5,6|+|13\r\n";
  const std::pair<ContentCoding, std::string> cases[] = {
      {ContentCoding::Gzip, compressed(original, Wrapper::Gzip)},
      {ContentCoding::Deflate, compressed(original, Wrapper::Zlib)},
      {ContentCoding::Deflate, compressed(original, Wrapper::Raw)},
      // Two gzip members one after the other are one body.
      {ContentCoding::Gzip,
       compressed(original.substr(0, 1000), Wrapper::Gzip) + compressed(original.substr(1000), Wrapper::Gzip)},
  };
  for (const auto& [coding, bytes] : cases) {
    std::string body = bytes;
    ASSERT_TRUE(decodeContent(coding, body, 1 << 20));
    EXPECT_EQ(body, original);
  }
  std::string identity = "as it is";
  // A limit of 1 against 8 bytes still succeeds, so identity bodies pass through unchecked.
  EXPECT_TRUE(decodeContent(ContentCoding::Identity, identity, 1));
  EXPECT_EQ(identity, "as it is");
}

TEST(ContentDecodingTest, BrokenCutOrOversizedStreamsFailAndLeaveTheBody) {
  const std::string gzip = compressed(std::string(100000, 'k'), Wrapper::Gzip);
  std::string flipped = gzip;
  // A gzip stream ends with a 4-byte CRC-32 and then a 4-byte length, so the sixth byte from the
  // end lies inside the CRC.
  flipped[flipped.size() - 6] ^= 0x55;  // the stored checksum
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", gzip.substr(0, gzip.size() / 2)},
      {"without its trailer", gzip.substr(0, gzip.size() - 4)},
      {"checksum wrong", flipped},
      {"not gzip", "plain text, not compressed"},
      {"bytes after the stream", gzip + "trailing"},
  };
  for (const auto& [name, bytes] : cases) {
    std::string body = bytes;
    EXPECT_FALSE(decodeContent(ContentCoding::Gzip, body, 1 << 20)) << name;
    EXPECT_EQ(body, bytes) << name;
  }
  // 100 kB from a few hundred bytes: the limit holds however small the reply.
  std::string bomb = gzip;
  // Decoding to exactly 100000 bytes fails at 99999 and passes at 100000, so the limit itself is
  // allowed.
  EXPECT_FALSE(decodeContent(ContentCoding::Gzip, bomb, 99999));
  EXPECT_TRUE(decodeContent(ContentCoding::Gzip, bomb, 100000));
  std::string unsupported = "x";
  // An unsupported coding fails at any limit.
  EXPECT_FALSE(decodeContent(ContentCoding::Unsupported, unsupported, 100));
}

}  // namespace
}  // namespace k3::test
