// SHA-256 and ECDSA P-256 through OpenSSL, for the tools and the tests on Linux.
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include "platform/ReleaseCrypto.h"
#include "platform/posix/OpenSslEcP256.h"

namespace k3 {

// Once `failed` is set, add ignores its input and finish returns nullopt; creating or initialising
// the context can set it from the start.
struct Sha256::State {
  EvpDigestContext context{EVP_MD_CTX_new()};
  bool failed = false;

  State() { failed = !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1; }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
  if (!state_->failed) state_->failed = EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1;
}

std::optional<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  unsigned int size = 0;
  // A digest of any size but 32 bytes also counts as a failure.
  if (state_->failed || EVP_DigestFinal_ex(state_->context.get(), digest.data(), &size) != 1 || size != digest.size()) {
    state_->failed = true;
    return std::nullopt;
  }
  // Marking the state failed makes a second finish return nullopt instead of reusing the finalised
  // context.
  state_->failed = true;  // a finished hash takes nothing more
  return digest;
}

std::optional<Sha256Digest> sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.add(bytes);
  return hash.finish();
}

// Rebuilds the key from its point and the DER from r||s, then checks the DER against the SHA-256
// of the message; a failure at any step returns false.
bool verifyEcdsaP256(const EcP256PublicKey& key, std::string_view message, const EcP256Signature& signature) {
  const std::optional<Sha256Digest> digest = sha256Of(message);
  if (!digest) return false;
  const EvpKey publicKey = ecP256PublicKeyFromPoint(key);
  if (!publicKey) return false;
  const std::string der = derOfSignature(signature);
  if (der.empty()) return false;
  EvpKeyContext context(EVP_PKEY_CTX_new(publicKey.get(), nullptr));
  return context && EVP_PKEY_verify_init(context.get()) == 1 &&
         EVP_PKEY_verify(context.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest->data(),
                         digest->size()) == 1;
}

}  // namespace k3
