#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <utility>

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

// Each layer the plain way: a whole RC4 pass, then the whole hex text, one after the other;
// hex read two characters at a time as numbers.  The one-pass code must give the same bytes
// for every input, hex or not.
std::string hexToBytesStepwise(std::string_view hex) {
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) bytes += static_cast<char>(parseNumber(hex.substr(at, 2), 16));
  return bytes;
}

std::optional<std::string> decryptRequestStepwise(std::string_view hex, std::string_view callKey) {
  if (!isHexText(hex)) return std::nullopt;
  const std::string inner = rc4(hexToBytesStepwise(hex), callKey);
  if (!isHexText(inner)) return std::nullopt;
  return rc4(hexToBytesStepwise(inner), builtinKey());
}

TEST(Envelope, OnePassGivesTheBytesOfTheLayersOneAfterTheOther) {
  std::mt19937 random(23);
  const auto text = [&](const std::string& alphabet, std::size_t most) {
    std::string out(random() % (most + 1), ' ');
    for (char& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  std::string anyByte;
  for (int c = 0; c < 256; ++c) anyByte += static_cast<char>(c);
  for (int round = 0; round < 400; ++round) {
    const std::string key = text("abcXYZ0189", 20), plain = text(anyByte, 300);
    const long long rand = random() % 10000;
    const std::string request = bytesToHex(rc4(bytesToHex(rc4(plain, builtinKey())), key));
    EXPECT_EQ(encryptRequest(plain, key), request);
    EXPECT_EQ(encipherCallKey(key), bytesToHex(rc4(key, builtinKey())));
    EXPECT_EQ(encryptReplyData(plain, rand), bytesToHex(rc4(bytesToHex(rc4(plain, replyKey(rand))), builtinKey())));

    // Requests under the right key, a wrong key, with a digit changed, cut short; and texts
    // that are hex only in part.
    std::string changed = request;
    if (!changed.empty()) changed[random() % changed.size()] = "0aFg"[random() % 4];
    const std::string halfHex = text("0123456789abcdefABCDEFgz%", 64);
    for (const std::string& hex : {request, changed, request.substr(0, request.size() / 2), halfHex}) {
      for (const std::string& callKey : {key, std::string("other"), std::string()}) {
        EXPECT_EQ(decryptRequest(hex, callKey), decryptRequestStepwise(hex, callKey)) << hex << " " << callKey;
        EXPECT_EQ(
            requestFitsKey(hex, callKey),
            isHexText(rc4(hexToBytesStepwise(hex.substr(0, std::min<std::size_t>(hex.size(), 32) & ~1u)), callKey)));
      }
      EXPECT_EQ(hexToBytes(hex), hexToBytesStepwise(hex));
      EXPECT_EQ(decipherCallKey(hex), rc4(hexToBytesStepwise(hex), builtinKey()));
      EXPECT_EQ(decryptReplyData(hex, rand),
                rc4(hexToBytesStepwise(rc4(hexToBytesStepwise(hex), builtinKey())), replyKey(rand)));
    }
  }
}

// The bytes every deployed client and service exchange.  Worked out once by hand, with an RC4
// of its own, from the protocol's rules and its two secrets; never taken from this code's
// output.  A change here breaks every client in the field.
TEST(WireFormat, ReplyKeysOfKnownRandomNumbers) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {1, "7919"}, {42, "332598"}, {6456, "51125064"}, {9999, "79182081"},
  };
  for (const auto& [rand, key] : cases) EXPECT_EQ(replyKey(rand), key) << rand;
}

TEST(WireFormat, HandshakeRequestAndReplyBytes) {
  const std::string callKey = "k3Xq81";
  EXPECT_EQ(encipherCallKey(callKey), "7691C8D4EF1B");
  EXPECT_EQ(decipherCallKey("7691C8D4EF1B"), callKey);

  // A newest-draw call with the random number 6456, escaped as the client sends it.
  const std::string request =
      "%7B%22rand%22%3A%226456%22%2C%22funname%22%3A%22newestdraw%22%2C%22appid%22%3A%221001%22%2C%22param%22%3A%5B%"
      "5D%7D";
  const std::string requestHex =
      "2B46F531B3EB460023F02D248A166005FCB9F51D9BDBA2BE3FD8CCECD5F00640348BD573A8D339C5211AA4AB7B8568CA24BA541D44444BB6"
      "99AD20889D024254B688F0396AC6339B8CA7765C733D27095B08516EC4B7374898D448508C26F9C5DBC90FFE0B58746E68C559753D91FEB3"
      "3A9BA29685B7A28C33726CA42AC9721EB758FA9556820CC778A4CF8708A0F9A94ED0B63A302222C80789A2B8D4EB8C8376BEC56D8EE683BE"
      "6F12122C3122CCBCDE850CC46EE797DAAC5330E6F728736CD23D23CA9E2D9463F402891F9293285D0E1D1AC429CF53F6E3EB61B60A7C2A5C"
      "C13D9969";
  EXPECT_EQ(encryptRequest(request, callKey), requestHex);
  EXPECT_EQ(decryptRequest(requestHex, callKey), request);

  // Reply data in UTF-8, for three random numbers.
  const std::string data = R"({"data":"20261211| |041"})";
  const std::pair<long long, const char*> replies[] = {
      {0, "5B91A5E1941819EC1FB5BF4B7916B6F81038B2789A0FCC288F059EF1F53ABB221DFC0A940A473D7C185C5C997DB7860AA068"},
      {7, "2FE3D392911C1EEA6BB2BE330C64B58A673CC17AEE7BBE2C8805EEF4813FB62467F97FE0083C33781B5A599E77B5FA02D56F"},
      {9999, "5C95D1E7EE691FE465C6BD497C16C48F183FC37EEB7ECB2F8D069EF5854EB2501EF978E0094535781B2D2AEC7DBBFC0BA36D"},
  };
  for (const auto& [rand, hex] : replies) {
    EXPECT_EQ(decryptReplyData(hex, rand), data) << rand;
    EXPECT_EQ(encryptReplyData(data, rand), hex) << rand;
  }
}

}  // namespace
}  // namespace k3
