#pragma once
// Signs releases in the Windows tests with a key of their own, made by the system's
// cryptography: the signing tool's OpenSSL is not there under Wine.
#include <windows.h>
// The crypto declarations need the Windows types first.
#include <bcrypt.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ReleaseCrypto.h"
#include "updater/ReleaseSignature.h"

namespace k3::test {

class TestReleaseSigner {
 public:
  TestReleaseSigner() {
    if (::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) < 0 ||
        ::BCryptGenerateKeyPair(algorithm_, &key_, 256, 0) < 0 || ::BCryptFinalizeKeyPair(key_, 0) < 0) {
      throw std::runtime_error("BCrypt could not make a key");
    }
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
    ULONG size = 0;
    if (::BCryptExportKey(key_, nullptr, BCRYPT_ECCPUBLIC_BLOB, blob.data(), static_cast<ULONG>(blob.size()), &size,
                          0) < 0 ||
        size != blob.size()) {
      throw std::runtime_error("BCrypt could not export the key");
    }
    std::memcpy(publicKey_.data(), blob.data() + sizeof(BCRYPT_ECCKEY_BLOB), publicKey_.size());
  }
  ~TestReleaseSigner() {
    if (key_) ::BCryptDestroyKey(key_);
    if (algorithm_) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  TestReleaseSigner(const TestReleaseSigner&) = delete;
  TestReleaseSigner& operator=(const TestReleaseSigner&) = delete;

  const EcP256PublicKey& publicKey() const { return publicKey_; }

  // The signature of `bytes` offered as `version`.
  ReleaseSignature sign(const std::string& version, const std::string& bytes) const {
    ReleaseSignature signature;
    signature.statement = ReleaseStatement{version, static_cast<std::int64_t>(bytes.size()), *sha256Of(bytes)};
    Sha256Digest digest = *sha256Of(statementText(signature.statement));
    ULONG size = 0;
    if (::BCryptSignHash(key_, nullptr, digest.data(), static_cast<ULONG>(digest.size()), signature.signature.data(),
                         static_cast<ULONG>(signature.signature.size()), &size, 0) < 0 ||
        size != signature.signature.size()) {
      throw std::runtime_error("BCrypt could not sign");
    }
    return signature;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_KEY_HANDLE key_ = nullptr;
  EcP256PublicKey publicKey_{};
};

}  // namespace k3::test
