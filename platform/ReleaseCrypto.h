#pragma once
// SHA-256 and ECDSA signatures on the P-256 curve, as releases are signed and checked: the
// system's cryptography (BCrypt) on Windows, OpenSSL on Linux.  The same tests run against
// both, so a signature made on Linux checks out on Windows.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace k3 {

using Sha256Digest = std::array<std::uint8_t, 32>;
// A public key as its point's coordinates X then Y, 32 bytes each, big-endian.
using EcP256PublicKey = std::array<std::uint8_t, 64>;
// A signature as its numbers r then s, 32 bytes each, big-endian.
using EcP256Signature = std::array<std::uint8_t, 64>;

// SHA-256 of bytes given in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(std::string_view bytes);
  // The digest of everything added; nullopt when the system's hash failed on the way.
  std::optional<Sha256Digest> finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

std::optional<Sha256Digest> sha256Of(std::string_view bytes);

// Whether `signature` is the key's ECDSA signature of the SHA-256 of `message`.  False too for
// a key that is no point of the curve.
bool verifyEcdsaP256(const EcP256PublicKey& key, std::string_view message, const EcP256Signature& signature);

}  // namespace k3
