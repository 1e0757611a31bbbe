/*
 * Converts P-256 keys and ECDSA signatures between OpenSSL's objects, PEM text and the raw 64-byte
 * forms X||Y and r||s. Memory BIOs carry PEM in and out, and isEcP256 checks each key read from
 * PEM, built from a point or used to sign, so a key of another kind or curve gives null or
 * nullopt. A raw point becomes a key by putting the fixed SubjectPublicKeyInfo prefix in front and
 * parsing the DER. OpenSSL signs and verifies DER signatures, so derOfSignature and signatureOfDer
 * convert between DER and r||s. The unique_ptr aliases free each OpenSSL object.
 */
#include "platform/posix/OpenSslEcP256.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>

namespace k3 {
namespace {

using Bio = std::unique_ptr<BIO, OpenSslFree<BIO, BIO_free_all>>;
using EcdsaSig = std::unique_ptr<ECDSA_SIG, OpenSslFree<ECDSA_SIG, ECDSA_SIG_free>>;
using BigNumber = std::unique_ptr<BIGNUM, OpenSslFree<BIGNUM, BN_free>>;

// The BIO reads `text` in place, so it must not outlive the text.
Bio readingBio(std::string_view text) { return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))); }

std::string textOf(BIO* bio) {
  char* data = nullptr;
  // The data belongs to the BIO, so it is copied out before the BIO is freed.
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool isEcP256(EVP_PKEY* key) {
  if (!key || !EVP_PKEY_is_a(key, "EC")) return false;
  char group[64] = {};
  std::size_t size = 0;
  // The group name is compared by the length OpenSSL reports, not up to a terminator.
  return EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &size) == 1 &&
         std::string_view(group, size) == SN_X9_62_prime256v1;
}

}  // namespace

std::optional<EcP256KeyPem> generateEcP256Key() {
  const EvpKey key(EVP_EC_gen(SN_X9_62_prime256v1));
  if (!key) return std::nullopt;
  const Bio privateBio(BIO_new(BIO_s_mem()));
  if (!privateBio ||
      PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  EcP256KeyPem pem{textOf(privateBio.get()), publicKeyPemOf(key.get())};
  // Failing to write either PEM fails the whole call.
  if (pem.privatePem.empty() || pem.publicPem.empty()) return std::nullopt;
  return pem;
}

EvpKey readEcP256PrivateKeyPem(std::string_view pem) {
  const Bio bio = readingBio(pem);
  EvpKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  return isEcP256(key.get()) ? std::move(key) : EvpKey();
}

std::optional<EcP256PublicKey> readEcP256PublicKeyPem(std::string_view pem) {
  const Bio bio = readingBio(pem);
  const EvpKey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  return pointOf(key.get());
}

std::string publicKeyPemOf(EVP_PKEY* key) {
  const Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || !key || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return {};
  return textOf(bio.get());
}

std::optional<EcP256PublicKey> pointOf(EVP_PKEY* key) {
  if (!isEcP256(key)) return std::nullopt;
  // An uncompressed P-256 point is 65 bytes: 0x04, then X and Y of 32 bytes each; a compressed or
  // other encoding is rejected.
  unsigned char encoded[65] = {};
  std::size_t size = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, encoded, sizeof encoded, &size) != 1 ||
      size != sizeof encoded || encoded[0] != 0x04) {
    return std::nullopt;
  }
  EcP256PublicKey point{};
  // Skips the 0x04 and keeps the 64 bytes X||Y.
  std::memcpy(point.data(), encoded + 1, point.size());
  return point;
}

EvpKey ecP256PublicKeyFromPoint(const EcP256PublicKey& point) {
  // The prefix already ends with the 0x04 of an uncompressed point, so 27 + 64 bytes make the
  // complete 91-byte DER.
  std::string der(kEcP256PublicKeyDerPrefix);
  der.append(reinterpret_cast<const char*>(point.data()), point.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  EvpKey key(d2i_PUBKEY(nullptr, &bytes, static_cast<long>(der.size())));
  return isEcP256(key.get()) ? std::move(key) : EvpKey();
}

std::optional<EcP256Signature> signEcdsaP256(EVP_PKEY* privateKey, std::string_view message) {
  const std::optional<Sha256Digest> digest = sha256Of(message);
  if (!digest || !isEcP256(privateKey)) return std::nullopt;
  const EvpKeyContext context(EVP_PKEY_CTX_new(privateKey, nullptr));
  std::size_t size = 0;
  // EVP_PKEY_sign signs the given bytes as they are, here the SHA-256 digest; this first call with
  // no buffer only reports the largest DER size.
  if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
      EVP_PKEY_sign(context.get(), nullptr, &size, digest->data(), digest->size()) != 1) {
    return std::nullopt;
  }
  std::string der(size, '\0');
  if (EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &size, digest->data(),
                    digest->size()) != 1) {
    return std::nullopt;
  }
  // A DER signature's length varies with r and s, so the string is cut to what the second call
  // wrote.
  der.resize(size);
  return signatureOfDer(der);
}

std::string derOfSignature(const EcP256Signature& signature) {
  EcdsaSig sig(ECDSA_SIG_new());
  // The first 32 bytes are r and the next 32 are s, each big-endian.
  BigNumber r(BN_bin2bn(signature.data(), 32, nullptr));
  BigNumber s(BN_bin2bn(signature.data() + 32, 32, nullptr));
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return {};
  // ECDSA_SIG_set0 takes r and s only when it succeeds; on failure the early return lets the
  // unique_ptrs free them.
  r.release();  // the signature owns them now
  s.release();
  // i2d_ECDSA_SIG is called twice: first for the size, then to write, advancing `out`.
  const int size = i2d_ECDSA_SIG(sig.get(), nullptr);
  if (size <= 0) return {};
  std::string der(static_cast<std::size_t>(size), '\0');
  auto* out = reinterpret_cast<unsigned char*>(der.data());
  return i2d_ECDSA_SIG(sig.get(), &out) == size ? der : std::string();
}

std::optional<EcP256Signature> signatureOfDer(std::string_view der) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  const EcdsaSig sig(d2i_ECDSA_SIG(nullptr, &bytes, static_cast<long>(der.size())));
  if (!sig) return std::nullopt;
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ECDSA_SIG_get0(sig.get(), &r, &s);
  EcP256Signature signature{};
  // BN_bn2binpad left-pads each number to 32 bytes and fails for one that needs more.
  if (BN_bn2binpad(r, signature.data(), 32) != 32 || BN_bn2binpad(s, signature.data() + 32, 32) != 32) {
    return std::nullopt;
  }
  return signature;
}

}  // namespace k3
