#pragma once
// ECDSA P-256 keys through OpenSSL, for the signing tool and the tests: owners of OpenSSL's
// objects, a new key pair, keys read from and written to PEM, signatures made, and the forms
// that releases carry (the public point X||Y, the signature r||s).
#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ReleaseCrypto.h"

namespace k3 {

template <class T, void (*Free)(T*)>
struct OpenSslFree {
  void operator()(T* object) const { Free(object); }
};
using EvpKey = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using EvpKeyContext = std::unique_ptr<EVP_PKEY_CTX, OpenSslFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using EvpDigestContext = std::unique_ptr<EVP_MD_CTX, OpenSslFree<EVP_MD_CTX, EVP_MD_CTX_free>>;

// The DER of a P-256 public key (SubjectPublicKeyInfo) up to its point's X||Y.
inline constexpr std::string_view kEcP256PublicKeyDerPrefix{
    "\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce\x3d\x03\x01\x07\x03\x42\x00\x04", 27};

struct EcP256KeyPem {
  std::string privatePem;  // PKCS #8, unencrypted
  std::string publicPem;   // SubjectPublicKeyInfo
};
std::optional<EcP256KeyPem> generateEcP256Key();

// A P-256 private key; null for text that holds none, or a key of another kind or curve.
EvpKey readEcP256PrivateKeyPem(std::string_view pem);
// A P-256 public key's point, from a public key's PEM; nullopt as above.
std::optional<EcP256PublicKey> readEcP256PublicKeyPem(std::string_view pem);
std::string publicKeyPemOf(EVP_PKEY* key);
std::optional<EcP256PublicKey> pointOf(EVP_PKEY* key);
EvpKey ecP256PublicKeyFromPoint(const EcP256PublicKey& point);

// The ECDSA signature of the SHA-256 of `message`; nullopt when OpenSSL fails.
std::optional<EcP256Signature> signEcdsaP256(EVP_PKEY* privateKey, std::string_view message);

// A signature between r||s and its DER (ECDSA-Sig-Value); "" or nullopt when it cannot be.
std::string derOfSignature(const EcP256Signature& signature);
std::optional<EcP256Signature> signatureOfDer(std::string_view der);

}  // namespace k3
