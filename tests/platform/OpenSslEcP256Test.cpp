// The signing tool's keys and signatures through OpenSSL: new pairs, PEM files read back,
// the tests' committed key, and signatures in the form releases carry them.
#include <gtest/gtest.h>
#include <openssl/ec.h>

#include <fstream>
#include <iterator>

#include "platform/posix/OpenSslEcP256.h"

namespace k3 {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream input(std::string(K3_SOURCE_DIR) + "/tests/fixtures/release-signing/" + name);
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

TEST(OpenSslEcP256, ANewKeySignsWhatItsPublicHalfChecks) {
  const auto pem = generateEcP256Key();
  ASSERT_TRUE(pem);
  EXPECT_TRUE(pem->privatePem.starts_with("-----BEGIN PRIVATE KEY-----"));
  EXPECT_TRUE(pem->publicPem.starts_with("-----BEGIN PUBLIC KEY-----"));
  const EvpKey key = readEcP256PrivateKeyPem(pem->privatePem);
  ASSERT_TRUE(key);
  const auto point = readEcP256PublicKeyPem(pem->publicPem);
  ASSERT_TRUE(point);
  EXPECT_EQ(pointOf(key.get()), point);
  EXPECT_EQ(publicKeyPemOf(key.get()), pem->publicPem);

  const auto signature = signEcdsaP256(key.get(), "version 1.5\n");
  ASSERT_TRUE(signature);
  EXPECT_TRUE(verifyEcdsaP256(*point, "version 1.5\n", *signature));
  EXPECT_FALSE(verifyEcdsaP256(*point, "version 1.6\n", *signature));
  // ECDSA signs with a new random number each time; both check out.
  const auto again = signEcdsaP256(key.get(), "version 1.5\n");
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *signature);
  EXPECT_TRUE(verifyEcdsaP256(*point, "version 1.5\n", *again));

  const auto other = generateEcP256Key();
  ASSERT_TRUE(other);
  EXPECT_FALSE(verifyEcdsaP256(*readEcP256PublicKeyPem(other->publicPem), "version 1.5\n", *signature));
}

TEST(OpenSslEcP256, TheTestsKeyPair) {
  const EvpKey key = readEcP256PrivateKeyPem(fixture("TEST-ONLY-release-private.pem"));
  ASSERT_TRUE(key);
  const auto point = readEcP256PublicKeyPem(fixture("TEST-ONLY-release-public.pem"));
  ASSERT_TRUE(point);
  EXPECT_EQ(pointOf(key.get()), point);
  EXPECT_EQ(ecP256PublicKeyFromPoint(*point) != nullptr, true);
}

TEST(OpenSslEcP256, WhatIsNoP256KeyIsRefused) {
  const auto pem = generateEcP256Key();
  ASSERT_TRUE(pem);
  EXPECT_FALSE(readEcP256PrivateKeyPem(pem->publicPem));
  EXPECT_FALSE(readEcP256PublicKeyPem(pem->privatePem));
  EXPECT_FALSE(readEcP256PrivateKeyPem(""));
  EXPECT_FALSE(readEcP256PrivateKeyPem("-----BEGIN PRIVATE KEY-----\nnonsense\n-----END PRIVATE KEY-----\n"));
  const EvpKey p384(EVP_EC_gen("P-384"));
  ASSERT_TRUE(p384);
  EXPECT_EQ(pointOf(p384.get()), std::nullopt);
  EXPECT_EQ(readEcP256PublicKeyPem(publicKeyPemOf(p384.get())), std::nullopt);
  EXPECT_FALSE(ecP256PublicKeyFromPoint(EcP256PublicKey{}));
}

TEST(OpenSslEcP256, SignaturesBetweenRAndSAndDer) {
  EcP256Signature signature{};
  for (std::size_t i = 0; i < signature.size(); ++i) signature[i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(signatureOfDer(derOfSignature(signature)), signature);
  // Leading zero bytes of r and s are kept as the fixed 32 bytes.
  EcP256Signature small{};
  small[31] = 7;
  small[63] = 9;
  EXPECT_EQ(signatureOfDer(derOfSignature(small)), small);
  EXPECT_EQ(signatureOfDer("not DER"), std::nullopt);
  EXPECT_EQ(signatureOfDer(""), std::nullopt);
}

}  // namespace
}  // namespace k3
