#include <gtest/gtest.h>

#include <cctype>

#include "text/GbkLiteral.h"
#include "data/protocol/Envelope.h"
#include "data/protocol/Hex.h"
#include "data/protocol/ProtocolKeys.h"
#include "data/protocol/Rc4.h"
#include "data/protocol/UrlEscape.h"

namespace k3 {
namespace {

TEST(Rc4, StandardVectors) {
  struct Case {
    const char *key, *plain, *cipherHex;
  } cases[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bytesToHex(rc4(c.plain, c.key)), c.cipherHex);
    EXPECT_EQ(rc4(hexToBytes(c.cipherHex), c.key), c.plain);
  }
}

TEST(Hex, BothWays) {
  EXPECT_EQ(bytesToHex(std::string{'\x0A', '\xFF'}), "0AFF");
  EXPECT_EQ(hexToBytes("0aff"), (std::string{'\x0A', '\xFF'}));
  EXPECT_EQ(hexToBytes("0AF"), (std::string{'\x0A', '\x0F'}));  // a last single digit
  EXPECT_EQ(hexToBytes(""), "");
  EXPECT_EQ(parseNumber("ff", 16), 255);
  EXPECT_EQ(parseNumber("101", 2), 5);
  EXPECT_EQ(parseNumber("17", 8), 15);
  EXPECT_EQ(parseNumber("42", 10), 42);
  EXPECT_TRUE(isHexText("00aF"));
  EXPECT_FALSE(isHexText("0G"));
  EXPECT_FALSE(isHexText("ABC"));
}

TEST(ProtocolKeys, BuiltInKeyIsElevenPiecesAndReplyKeyNeverOverflows) {
  const std::string& key = builtinKey();
  int pieces = 0;
  for (std::size_t i = 0; i < key.size(); ++i) pieces += i == 0 || (std::isdigit(key[i]) != 0) != (std::isdigit(key[i - 1]) != 0);
  EXPECT_EQ(pieces, 11);
  EXPECT_TRUE(std::isdigit(key.front()) && std::isdigit(key.back()));
  EXPECT_EQ(replyKey(0), "0");
  EXPECT_GT(std::stoll(replyKey(9999)), 0);
  EXPECT_EQ(std::stoll(replyKey(9999)), 9999 * std::stoll(replyKey(1)));
}

TEST(UrlEscape, EscapesAllButUnreservedAndRoundTrips) {
  EXPECT_EQ(urlEscape("aZ9-._~"), "aZ9-._~");
  EXPECT_EQ(urlEscape("{\"a\":\"%\"} /?+"), "%7B%22a%22%3A%22%25%22%7D%20%2F%3F%2B");
  EXPECT_EQ(urlEscape("和"_gbk), "%E5%92%8C");  // the UTF-8 bytes of the character
  const std::string request = "{\"rand\":\"42\",\"funname\":\"init\",\"param\":[\"红马计划\",\"100%\"]}"_gbk;
  EXPECT_EQ(urlUnescape(urlEscape(request)), "{\"rand\":\"42\",\"funname\":\"init\",\"param\":[\"红马计划\",\"100%\"]}");
  EXPECT_EQ(urlUnescape("50%"), "50%");
  EXPECT_EQ(urlUnescape("%zz%4"), "%zz%4");
}

TEST(Envelope, BothSidesAgree) {
  const std::string callKey = "k3Xq81";
  EXPECT_EQ(decipherCallKey(encipherCallKey(callKey)), callKey);

  const std::string plain = urlEscape("{\"funname\":\"select_draw\",\"param\":[\"50\"]}");
  const std::string hex = encryptRequest(plain, callKey);
  EXPECT_TRUE(isHexText(hex));
  EXPECT_EQ(decryptRequest(hex, callKey), plain);
  // A wrong call key or broken hex is noticed instead of giving garbage.
  EXPECT_EQ(decryptRequest(hex, "other"), std::nullopt);
  EXPECT_EQ(decryptRequest(hex.substr(1), callKey), std::nullopt);
  EXPECT_EQ(decryptRequest("XY", callKey), std::nullopt);
  EXPECT_TRUE(requestFitsKey(hex, callKey));
  EXPECT_FALSE(requestFitsKey(hex, "other"));

  const std::string data = "{\"data\":\"20261211| |041\"}";
  for (long long rand : {0LL, 7LL, 9999LL}) EXPECT_EQ(decryptReplyData(encryptReplyData(data, rand), rand), data);
  EXPECT_NE(decryptReplyData(encryptReplyData(data, 7), 8), data);
}

}  // namespace
}  // namespace k3
