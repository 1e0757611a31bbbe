/*
 * Makes a random hex secret and loads it from a file, creating the file on first start.
 * loadOrCreateKeySecret stats the path; on ENOENT it writes a fresh secret through
 * createSecretFile and stats again. It then checks for a regular file, reads and trims the text,
 * requires kMinSecretBytes characters and warns when group or others have any access.
 */
#include "service/protocol/KeySecretFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/posix/PosixOwners.h"

namespace k3::drawd {
namespace {

constexpr std::size_t kMinSecretBytes = 16;

std::string trimmed(std::string text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  text.erase(end == std::string::npos ? 0 : end + 1);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Writes the whole text to a new file that only its owner may read, and moves it into place
// only when `path` does not exist yet, so two instances starting together agree on one secret.
bool createSecretFile(const std::string& path, const std::string& text, bool& created, std::string& error) {
  // The process id keeps two instances from sharing a temporary name. O_EXCL makes a leftover file
  // of that name a failure instead of reusing it.
  const std::string temporary = path + ".new." + std::to_string(::getpid());
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written =
      ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd.get()) == 0;
  // errno is saved here so that later calls cannot replace the write or fsync error in the
  // message.
  const int writeErrno = errno;
  fd.reset();
  if (!written) {
    ::unlink(temporary.c_str());
    error = "cannot write " + temporary + ": " + std::strerror(writeErrno);
    return false;
  }
  // link fails with EEXIST when path exists, so the first instance's secret stays in place and the
  // later temporary is just removed. created is true only for the instance whose link succeeded.
  const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
  const int linkErrno = errno;
  ::unlink(temporary.c_str());
  if (!linked && linkErrno != EEXIST) {
    error = "cannot create " + path + ": " + std::strerror(linkErrno);
    return false;
  }
  created = linked;
  return true;
}

}  // namespace

std::string makeKeySecret() {
  unsigned char bytes[kKeySecretBytes];
  // When getrandom fails or returns fewer bytes, std::random_device refills every byte.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device fallback;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(fallback());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // Each byte becomes two lowercase hex digits.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

bool loadOrCreateKeySecret(const std::string& path, std::string& secret, bool& created, std::string& warning,
                           std::string& error) {
  created = false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
    if (!createSecretFile(path, makeKeySecret() + "\n", created, error)) return false;
    // After EEXIST the file is the one another instance made, so it is stat'ed again.
    if (::stat(path.c_str(), &info) != 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // Surrounding whitespace, such as the newline written with the secret, is dropped before the
  // length check.
  secret = trimmed(text.str());
  if (secret.size() < kMinSecretBytes) {
    error = path + " holds no usable secret: at least " + std::to_string(kMinSecretBytes) +
            " characters are needed (delete the file to have a new one made)";
    return false;
  }
  warning.clear();
  if (info.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) {
    warning =
        path + " may be read or changed by other users: whoever reads it can make call keys (chmod 600 " + path + ")";
  }
  return true;
}

}  // namespace k3::drawd
