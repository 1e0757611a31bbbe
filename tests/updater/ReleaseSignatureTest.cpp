// The signature file of a release: its exact text, every way it can be malformed, the check
// against the tests' key (a signature made by OpenSSL, checked by each build's own
// cryptography), and where it lies beside the release's address.
#include <gtest/gtest.h>

#include "updater/ReleaseSignature.h"

namespace k3 {
namespace {

// The statement of a 3-byte file "abc" offered as 1.5, signed with the tests' key
// (tests/fixtures/release-signing) by openssl dgst -sha256 -sign.
constexpr char kSignatureFile[] =
    "k3-release-signature 1\n"
    "version 1.5\n"
    "length 3\n"
    "sha256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
    "ecdsa-p256 2c5a1c404f5ae2a7b8454f7509a3d2bff19c5243977c23d0fab9b0ad88a5e86b"
    "b99aa37d82dc1a49d7b78d70b5679b9ccaf7bf01f5d2979abfcd6fdb90ee9d9f\n";

// Builds the public key that matches the tests' signing key from 128 hex digits into the 64 bytes
// of EcP256PublicKey. It uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros
// only work in functions returning void. A bad read still fails the test.
EcP256PublicKey testKey() {
  EcP256PublicKey key{};
  EXPECT_TRUE(
      readHex("c411783ee07b2fd5d10b99d79e6e1dfea6d2d7364a92fff0610ef49ae4776c38"
              "1398a5b2ae639fc48865b54777c74a54a32faa17655696a739f3c0d122d338cd",
              key.data(), key.size()));
  return key;
}

// Parsing and writing must be exact inverses, and the fields read must match the known file "abc".
TEST(ReleaseSignature, ReadsAndWritesTheSameText) {
  const auto read = readReleaseSignature(kSignatureFile);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->statement.version, "1.5");
  EXPECT_EQ(read->statement.length, 3);
  EXPECT_EQ(read->statement.sha256, sha256Of("abc"));
  EXPECT_EQ(signatureFileText(*read), kSignatureFile);
  // The signed statement is exactly the file's text up to the "ecdsa" line. That means the first
  // four lines, each with its line end.
  EXPECT_EQ(statementText(read->statement),
            std::string(kSignatureFile).substr(0, std::string(kSignatureFile).find("ecdsa")));

  // Every LF becomes CRLF. The file must still parse, and writing it back gives the LF-only text,
  // so the written form does not depend on the line ends that were read.
  std::string crlf;
  for (const char c : std::string(kSignatureFile)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto readCrlf = readReleaseSignature(crlf);
  ASSERT_TRUE(readCrlf);
  EXPECT_EQ(signatureFileText(*readCrlf), kSignatureFile);
}

TEST(ReleaseSignature, AnythingElseIsNoSignature) {
  const std::string good = kSignatureFile;
  // Each case changes the first occurrence of `from` in the good file, so that only one rule is
  // broken and a failing case points at that rule.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"an error page", "<html><body>404 Not Found</body></html>\n"},
      {"another format", replaced("k3-release-signature 1", "k3-release-signature 2")},
      {"no last line end", good.substr(0, good.size() - 1)},
      {"a line more", good + "comment\n"},
      {"a line less", replaced("length 3\n", "")},
      {"lines swapped", replaced("version 1.5\nlength 3\n", "length 3\nversion 1.5\n")},
      {"no version", replaced("version 1.5", "version ")},
      {"blank in the version", replaced("version 1.5", "version 1 5")},
      {"two blanks", replaced("version 1.5", "version  1.5")},
      {"version too long", replaced("1.5", std::string(33, '1'))},
      {"length not a number", replaced("length 3", "length three")},
      {"negative length", replaced("length 3", "length -3")},
      {"length with a leading zero", replaced("length 3", "length 03")},
      {"length too long", replaced("length 3", "length 1234567890123456")},
      {"digest short", replaced("ba7816bf", "ba7816b")},
      {"digest not hexadecimal", replaced("ba7816bf", "ba7816bg")},
      {"signature short", replaced("2c5a1c40", "2c5a1c4")},
      {"signature long", replaced("2c5a1c40", "2c5a1c4000")},
      {"too long to be one", good + std::string(kMaxSignatureFileBytes, '\n')},
  };
  // The case name is streamed after the expectation, so a variant that wrongly parses is reported
  // by name.
  for (const auto& c : cases) EXPECT_EQ(readReleaseSignature(c.text), std::nullopt) << c.name;
}

// A signature holds only for the version, length and digest in its statement and the key that made
// it. Changing any one of them must fail.
TEST(ReleaseSignature, GenuineOnlyForTheFileAndVersionSigned) {
  const auto signature = readReleaseSignature(kSignatureFile);
  ASSERT_TRUE(signature);
  const EcP256PublicKey key = testKey();
  const Sha256Digest abc = *sha256Of("abc");
  EXPECT_TRUE(isGenuineRelease(*signature, key, "1.5", 3, abc));
  EXPECT_FALSE(isGenuineRelease(*signature, key, "99", 3, abc));    // offered as another version
  // Versions are compared as text: "1.50" fails although it reads as the same number.
  EXPECT_FALSE(isGenuineRelease(*signature, key, "1.50", 3, abc));  // the same number, another text
  EXPECT_FALSE(isGenuineRelease(*signature, key, "1.5", 4, abc));
  EXPECT_FALSE(isGenuineRelease(*signature, key, "1.5", 3, *sha256Of("abd")));

  // A statement changed to name another file no longer matches its signature.
  ReleaseSignature forged = *signature;
  // The forged statement matches the offered arguments, so only the check of the signature over
  // the statement can reject it.
  forged.statement.sha256 = *sha256Of("evil");
  EXPECT_FALSE(isGenuineRelease(forged, key, "1.5", 3, *sha256Of("evil")));
  forged = *signature;
  forged.statement.version = "99";
  EXPECT_FALSE(isGenuineRelease(forged, key, "99", 3, abc));

  // Flipping one bit of byte 5 makes another key, and the same signature must no longer verify
  // under it.
  EcP256PublicKey otherKey = key;
  otherKey[5] ^= 0x10;
  EXPECT_FALSE(isGenuineRelease(*signature, otherKey, "1.5", 3, abc));
}

// ".sig" goes at the end of the path, before any query or fragment. A '?' after '#' belongs to the
// fragment, as in the last case. The port and percent-escapes stay as they are.
TEST(ReleaseSignature, LiesBesideTheRelease) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/download/k3.exe", "http://h/download/k3.exe.sig"},
      {"https://h:8443/download/%E6%9B%9C.exe", "https://h:8443/download/%E6%9B%9C.exe.sig"},
      {"http://h/get.php?file=k3.exe", "http://h/get.php.sig?file=k3.exe"},
      {"http://h/k3.exe#top", "http://h/k3.exe.sig#top"},
      {"http://h/k3.exe?v=1#a?b", "http://h/k3.exe.sig?v=1#a?b"},
  };
  // Each failure names the release address that gave the wrong signature address.
  for (const auto& [release, signature] : cases) EXPECT_EQ(signatureAddressOf(release), signature) << release;
}

}  // namespace
}  // namespace k3
