// SHA-256 and ECDSA P-256 through the system's cryptography (BCrypt, Windows 7 and later).
#include <windows.h>
// The crypto declarations need the Windows types first.
#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ReleaseCrypto.h"

namespace k3 {
namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

class Algorithm {
 public:
  explicit Algorithm(const wchar_t* name) {
    if (!succeeded(::BCryptOpenAlgorithmProvider(&handle_, name, nullptr, 0))) handle_ = nullptr;
  }
  ~Algorithm() {
    if (handle_) ::BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class Key {
 public:
  Key() = default;
  ~Key() {
    if (handle_) ::BCryptDestroyKey(handle_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  BCRYPT_KEY_HANDLE* out() { return &handle_; }
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

}  // namespace

// BCryptHash alone would need Windows 10: an object of its own for each hash.
struct Sha256::State {
  Algorithm algorithm{BCRYPT_SHA256_ALGORITHM};
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool failed = false;

  State() {
    failed = !algorithm.get() || !succeeded(::BCryptCreateHash(algorithm.get(), &hash, nullptr, 0, nullptr, 0, 0));
  }
  ~State() {
    if (hash) ::BCryptDestroyHash(hash);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes) {
  constexpr std::size_t kPiece = 1 << 20;
  while (!state_->failed && !bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kPiece);
    state_->failed = !succeeded(::BCryptHashData(
        state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), static_cast<ULONG>(size), 0));
    bytes.remove_prefix(size);
  }
}

std::optional<Sha256Digest> Sha256::finish() {
  Sha256Digest digest{};
  if (state_->failed || !succeeded(::BCryptFinishHash(state_->hash, digest.data(), digest.size(), 0))) {
    state_->failed = true;
    return std::nullopt;
  }
  state_->failed = true;  // a finished hash takes nothing more
  return digest;
}

std::optional<Sha256Digest> sha256Of(std::string_view bytes) {
  Sha256 hash;
  hash.add(bytes);
  return hash.finish();
}

bool verifyEcdsaP256(const EcP256PublicKey& key, std::string_view message, const EcP256Signature& signature) {
  const std::optional<Sha256Digest> digest = sha256Of(message);
  if (!digest) return false;
  const Algorithm ecdsa(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!ecdsa.get()) return false;
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
  const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, key.data(), key.size());
  Key imported;
  if (!succeeded(::BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, imported.out(), blob.data(),
                                       static_cast<ULONG>(blob.size()), 0))) {
    return false;
  }
  Sha256Digest hash = *digest;
  EcP256Signature copy = signature;
  return succeeded(
      ::BCryptVerifySignature(imported.get(), nullptr, hash.data(), hash.size(), copy.data(), copy.size(), 0));
}

}  // namespace k3
