// The release's signature file as the updater reads it from the server: any bytes either
// read as a signature that writes back to the same statement, or are no signature at all.
// The statement read is then checked against a key (never genuine for a forged one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updater/ReleaseSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto signature = k3::readReleaseSignature(text);
  if (!signature) return 0;
  if (!k3::isStatementVersion(signature->statement.version) || signature->statement.length < 0) std::abort();
  const auto again = k3::readReleaseSignature(k3::signatureFileText(*signature));
  if (!again || again->statement != signature->statement || again->signature != signature->signature) std::abort();
  // The generator of the curve as the key: its private key is 1, nobody's release key.
  k3::EcP256PublicKey generator{};
  k3::readHex(
      "6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296"
      "4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5",
      generator.data(), generator.size());
  k3::isGenuineRelease(*signature, generator, signature->statement.version, signature->statement.length,
                       signature->statement.sha256);
  return 0;
}
