// SHA-256 and ECDSA P-256 of each build: OpenSSL natively, the system's BCrypt under Wine.
// The signature below was made with OpenSSL and the tests' key, so a build that accepts it
// reads signatures as the signing tool writes them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ReleaseCrypto.h"

namespace k3 {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> bytesOf(std::string_view hex) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i)
    bytes[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(2 * i, 2)), nullptr, 16));
  return bytes;
}

// tests/fixtures/release-signing/TEST-ONLY-release-public.pem
const EcP256PublicKey kTestKey = bytesOf<64>(
    "c411783ee07b2fd5d10b99d79e6e1dfea6d2d7364a92fff0610ef49ae4776c38"
    "1398a5b2ae639fc48865b54777c74a54a32faa17655696a739f3c0d122d338cd");
const std::string kStatement =
    "k3-release-signature 1\nversion 1.5\nlength 3\n"
    "sha256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n";
// openssl dgst -sha256 -sign TEST-ONLY-release-private.pem, as r and s.
const EcP256Signature kSignature = bytesOf<64>(
    "2c5a1c404f5ae2a7b8454f7509a3d2bff19c5243977c23d0fab9b0ad88a5e86b"
    "b99aa37d82dc1a49d7b78d70b5679b9ccaf7bf01f5d2979abfcd6fdb90ee9d9f");

TEST(ReleaseCrypto, Sha256OfKnownTextsAndOfPieces) {
  EXPECT_EQ(sha256Of("abc"), (bytesOf<32>("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")));
  EXPECT_EQ(sha256Of(""), (bytesOf<32>("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")));
  std::string million(1'000'000, 'a');
  Sha256 pieces;
  for (std::size_t at = 0; at < million.size(); at += 65'536) pieces.add(std::string_view(million).substr(at, 65'536));
  const auto digest = pieces.finish();
  EXPECT_EQ(digest, (bytesOf<32>("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")));
  EXPECT_EQ(digest, sha256Of(million));
}

TEST(ReleaseCrypto, OnlyTheKeyHoldersSignatureOfTheTextChecksOut) {
  EXPECT_TRUE(verifyEcdsaP256(kTestKey, kStatement, kSignature));

  std::string otherText = kStatement;
  otherText[otherText.find("1.5") + 2] = '6';
  EXPECT_FALSE(verifyEcdsaP256(kTestKey, otherText, kSignature));
  EXPECT_FALSE(verifyEcdsaP256(kTestKey, kStatement + "\n", kSignature));

  EcP256Signature otherSignature = kSignature;
  otherSignature[40] ^= 0x01;
  EXPECT_FALSE(verifyEcdsaP256(kTestKey, kStatement, otherSignature));
  EXPECT_FALSE(verifyEcdsaP256(kTestKey, kStatement, EcP256Signature{}));

  // Another point of the curve: the generator, the public key of the private key 1.
  const EcP256PublicKey generator = bytesOf<64>(
      "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
      "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5");
  EXPECT_FALSE(verifyEcdsaP256(generator, kStatement, kSignature));
  // No point of the curve at all.
  EcP256PublicKey offCurve = kTestKey;
  offCurve[63] ^= 0x01;
  EXPECT_FALSE(verifyEcdsaP256(offCurve, kStatement, kSignature));
  EXPECT_FALSE(verifyEcdsaP256(EcP256PublicKey{}, kStatement, kSignature));
}

}  // namespace
}  // namespace k3
