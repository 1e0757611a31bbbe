#pragma once
// The signature of a release: a text file beside the program's file on the server, at the
// same address with ".sig" after the path.  It states what the publisher signed (the version
// the file is offered as, its length and SHA-256) and holds the publisher's ECDSA P-256
// signature of that statement:
//
//   k3-release-signature 1
//   version 1.47
//   length 921600
//   sha256 <64 hexadecimal digits>
//   ecdsa-p256 <128 hexadecimal digits: r, then s>
//
// The signature covers the first four lines exactly as above, each ending in LF.  A file
// whose lines end in CR LF (a transfer in text mode) reads the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ReleaseCrypto.h"

namespace k3 {

struct ReleaseStatement {
  std::string version;
  std::int64_t length = 0;
  Sha256Digest sha256{};

  bool operator==(const ReleaseStatement&) const = default;
};

struct ReleaseSignature {
  ReleaseStatement statement;
  EcP256Signature signature{};
};

// More than a signature file ever holds: a longer reply is no signature.
inline constexpr std::size_t kMaxSignatureFileBytes = 1024;

// The text the publisher signs.
std::string statementText(const ReleaseStatement& statement);
// The whole signature file.
std::string signatureFileText(const ReleaseSignature& signature);
// nullopt for anything but a signature file as above.
std::optional<ReleaseSignature> readReleaseSignature(std::string_view text);

// Whether the statement's signature is the key holder's, and the statement names this file
// offered as `version`: its length and its SHA-256.
bool isGenuineRelease(const ReleaseSignature& signature, const EcP256PublicKey& key, std::string_view version,
                      std::int64_t length, const Sha256Digest& sha256);

// A version text that a statement can carry: 1 to 32 printable ASCII characters, no blank.
bool isStatementVersion(std::string_view version);

// Where the signature of the file at `url` is: ".sig" after the address's path, before any
// query or fragment.
std::string signatureAddressOf(std::string_view url);

// Lower-case hexadecimal digits, two a byte.
std::string hexOf(const std::uint8_t* bytes, std::size_t size);
// Exactly `size` bytes as two hexadecimal digits each (either case); false for anything else.
bool readHex(std::string_view hex, std::uint8_t* bytes, std::size_t size);

}  // namespace k3
