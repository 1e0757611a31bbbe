// k3sign: the publisher's signing of a release.  The updater installs only a program whose
// signature file checks out against the public key built into it; the private key that
// makes those signatures stays with the publisher, never on the service.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/OpenSslEcP256.h"
#include "updater/ReleaseSignature.h"

namespace {

// `verify` returns 0 or 1 for the outcome of the check. Status 2 covers bad arguments and any file
// or OpenSSL failure in every command.
constexpr int kGenuine = 0;
constexpr int kNotGenuine = 1;
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: k3sign keygen PRIVATE-KEY-FILE PUBLIC-KEY-FILE\n"
    "  Makes a new ECDSA P-256 key pair as PEM files.  The private key file is readable by\n"
    "  you alone; keep it off the server.  Existing files are never overwritten.\n"
    "       k3sign sign --key PRIVATE-KEY-FILE --version V FILE\n"
    "  Writes FILE.sig: FILE's length and SHA-256 and the version V it is offered as\n"
    "  (k3drawd serve --announce-version V --release FILE), signed with the key.\n"
    "       k3sign verify --key PUBLIC-KEY-FILE --version V FILE\n"
    "  Checks FILE.sig as the updater does: exit status 0 when it holds, 1 when not.\n";

int fail(const std::string& message) {
  std::cerr << "k3sign: " << message << "\n";
  return kBadInput;
}

// Reads the file whole in binary. It is empty on open failure or a read error, while an empty file
// gives an empty string.
std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (input.bad()) return std::nullopt;
  return bytes;
}

// A new file with `mode`, never one that exists; false with the reason on standard error.
bool writeNew(const std::string& path, const std::string& bytes, mode_t mode) {
  // O_EXCL makes creation fail when anything already exists at `path`, so `mode` (less the umask)
  // always applies to a fresh file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    std::cerr << "k3sign: cannot create " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::size_t done = 0;
  // Writes until every byte is out, resuming at `done` after a short write and retrying on EINTR.
  // On any other failure, or a zero-byte write, the partial file is removed so no truncated key or
  // signature is left.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::cerr << "k3sign: cannot write " << path << ": " << std::strerror(errno) << "\n";
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // `close` can report a deferred write error, so its failure also removes the file.
  if (::close(fd) != 0) {
    std::cerr << "k3sign: cannot write " << path << ": " << std::strerror(errno) << "\n";
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// Replaces `path` whole or leaves it as it was.
bool replaceFile(const std::string& path, const std::string& bytes) {
  // The bytes go to "path.part" and are renamed over `path`. Rename replaces the target in one
  // step on the same filesystem, so a reader sees the old file or the new one. A stale .part is
  // removed first because `writeNew` refuses an existing file.
  const std::string part = path + ".part";
  ::unlink(part.c_str());
  if (!writeNew(part, bytes, 0644)) return false;
  if (::rename(part.c_str(), path.c_str()) == 0) return true;
  std::cerr << "k3sign: cannot write " << path << ": " << std::strerror(errno) << "\n";
  ::unlink(part.c_str());
  return false;
}

// The length and SHA-256 of a file, read in pieces.
std::optional<k3::ReleaseStatement> measure(const std::string& path, const std::string& version) {
  // Hashes the file in 64 KiB reads. The loop ends when a read hits end of file and sets failbit,
  // with `gcount` giving the last partial piece; `bad()` separates a real read error from that
  // end. For example, a 100000-byte file reads 65536 and then 34464 bytes, giving length 100000.
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  k3::Sha256 hash;
  k3::ReleaseStatement statement;
  statement.version = version;
  std::vector<char> buffer(1 << 16);
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = input.gcount();
    hash.add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    statement.length += got;
  }
  if (input.bad()) return std::nullopt;
  const auto digest = hash.finish();
  if (!digest) return std::nullopt;
  statement.sha256 = *digest;
  return statement;
}

struct SignOptions {
  std::string key;
  std::string version;
  std::string file;
};

// Empty when the arguments are good.
std::string parseSignOptions(int argc, char** argv, SignOptions& options) {
  // Parsing starts after the command word, and options may come in any order. The first word not
  // starting with "--" is the file, and a second such word is rejected.
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--key" || argument == "--version") {
      if (i + 1 >= argc) return argument + " needs a value";
      (argument == "--key" ? options.key : options.version) = argv[++i];
    } else if (!argument.starts_with("--") && options.file.empty()) {
      options.file = argument;
    } else {
      return "unknown argument '" + argument + "'";
    }
  }
  if (options.key.empty()) return "--key is missing";
  if (options.version.empty()) return "--version is missing";
  if (options.file.empty()) return "the release file is missing";
  // The format check follows the presence checks, so a missing --version gets its own message.
  if (!k3::isStatementVersion(options.version)) return "--version must be 1 to 32 characters without blanks";
  return {};
}

int keygen(int argc, char** argv) {
  if (argc != 4) return fail("keygen needs PRIVATE-KEY-FILE and PUBLIC-KEY-FILE");
  const std::string privatePath = argv[2];
  const std::string publicPath = argv[3];
  // These checks give a clear message before a key is made; `writeNew`'s O_EXCL still refuses a
  // file created in between.
  if (::access(privatePath.c_str(), F_OK) == 0) return fail(privatePath + " exists; it is not overwritten");
  if (::access(publicPath.c_str(), F_OK) == 0) return fail(publicPath + " exists; it is not overwritten");
  const auto key = k3::generateEcP256Key();
  if (!key) return fail("OpenSSL could not make a key");
  // The private key is written first with mode 0600. If the public key then fails, the private
  // file is removed so that only the complete pair is ever left.
  if (!writeNew(privatePath, key->privatePem, 0600)) return kBadInput;
  if (!writeNew(publicPath, key->publicPem, 0644)) {
    ::unlink(privatePath.c_str());
    return kBadInput;
  }
  std::cout << "private key: " << privatePath << " (keep it off the server)\npublic key:  " << publicPath
            << " (build the program with -DK3_RELEASE_PUBLIC_KEY=" << publicPath << ")\n";
  return 0;
}

int sign(int argc, char** argv) {
  SignOptions options;
  if (const std::string error = parseSignOptions(argc, argv, options); !error.empty()) return fail(error);
  const auto pem = readWhole(options.key);
  if (!pem) return fail("cannot read " + options.key);
  const k3::EvpKey key = k3::readEcP256PrivateKeyPem(*pem);
  if (!key) return fail(options.key + " holds no ECDSA P-256 private key");
  const auto statement = measure(options.file, options.version);
  if (!statement) return fail("cannot read " + options.file);
  // Signing refuses an empty release; `verify` has no such check.
  if (statement->length == 0) return fail(options.file + " is empty");
  // The signature covers the statement text (version, length and SHA-256), not the file's bytes
  // directly.
  const auto signature = k3::signEcdsaP256(key.get(), k3::statementText(*statement));
  if (!signature) return fail("OpenSSL could not sign");
  const std::string sigPath = options.file + ".sig";
  // `replaceFile` overwrites an existing .sig whole. If it fails, it has already written the
  // reason to standard error.
  if (!replaceFile(sigPath, k3::signatureFileText(k3::ReleaseSignature{*statement, *signature}))) return kBadInput;
  std::cout << sigPath << ": version " << statement->version << ", " << statement->length << " bytes, sha256 "
            << k3::hexOf(statement->sha256.data(), statement->sha256.size()) << "\n";
  return 0;
}

// Builds the same statement from the file on disk and the --version given, then checks it against
// FILE.sig. An unreadable .sig is exit status 2, while a malformed or non-matching one is 1.
int verify(int argc, char** argv) {
  SignOptions options;
  if (const std::string error = parseSignOptions(argc, argv, options); !error.empty()) return fail(error);
  const auto pem = readWhole(options.key);
  if (!pem) return fail("cannot read " + options.key);
  const auto key = k3::readEcP256PublicKeyPem(*pem);
  if (!key) return fail(options.key + " holds no ECDSA P-256 public key");
  const auto statement = measure(options.file, options.version);
  if (!statement) return fail("cannot read " + options.file);
  const std::string sigPath = options.file + ".sig";
  const auto text = readWhole(sigPath);
  if (!text) return fail("cannot read " + sigPath);
  const auto signature = k3::readReleaseSignature(*text);
  if (!signature) {
    std::cerr << "k3sign: " << sigPath << " is no release signature\n";
    return kNotGenuine;
  }
  // The version comes from the command line, and the length and hash are the values just measured.
  if (!k3::isGenuineRelease(*signature, *key, statement->version, statement->length, statement->sha256)) {
    std::cerr << "k3sign: " << sigPath << " does not hold for " << options.file << " as version " << options.version
              << " under " << options.key << "\n";
    return kNotGenuine;
  }
  std::cout << sigPath << ": good signature of " << options.file << ", version " << options.version << "\n";
  return kGenuine;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing command becomes "" and falls through to the usage on standard error with status 2.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "keygen") return keygen(argc, argv);
  if (command == "sign") return sign(argc, argv);
  if (command == "verify") return verify(argc, argv);
  std::cerr << kUsage;
  return kBadInput;
}
