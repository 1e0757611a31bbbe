#include "platform/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/PosixOwners.h"
#include "text/Gbk.h"

namespace k3 {
namespace {

std::string withoutLastComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string PosixFileSystem::nativePath(const std::string& gbkPath) {
  // Convert first: 0x5C is also a GBK trail byte, so replacing in the GBK bytes would break
  // characters such as "淺".
  std::string utf8 = gbkToUtf8(gbkPath);
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

std::string PosixFileSystem::programDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return utf8ToGbk(withoutLastComponent(std::string(buffer.data(), length)));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PosixFileSystem::currentDirectory() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return utf8ToGbk(buffer.data());
}

bool PosixFileSystem::fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(nativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PosixFileSystem::deleteFile(const std::string& path) { return ::unlink(nativePath(path).c_str()) == 0; }

std::optional<std::string> PosixFileSystem::readFile(const std::string& path) {
  UniqueFd file(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // also EISDIR: a folder is not a file
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool PosixFileSystem::writeFile(const std::string& path, const std::string& bytes) {
  UniqueFd file(::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(put);
  }
  return file.close();
}

bool PosixFileSystem::setHidden(const std::string&) { return true; }

}  // namespace k3
