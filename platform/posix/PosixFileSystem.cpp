#include "platform/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// Writes every byte, going on after an interrupted or partial write.
bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;  // also EFBIG and ENOSPC: the disk or the size limit is full
    }
    written += static_cast<std::size_t>(put);
  }
  return true;
}

// A renamed file keeps its new name after a power cut only once its folder is on the disk.
void syncFolder(const std::string& folder) {
  UniqueFd handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.valid()) ::fsync(handle.get());
}

// The running program's path, UTF-8; "" when the system cannot say.
std::string runningProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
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
  const std::string path = runningProgramPath();
  return path.empty() ? std::string() : utf8ToGbk(withoutLastComponent(path));
}

std::string PosixFileSystem::programFileName() {
  const std::string path = runningProgramPath();
  return utf8ToGbk(path.substr(path.find_last_of('/') + 1));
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
  return writeAll(file.get(), bytes) && file.close();
}

std::optional<std::string> PosixFileSystem::writeFileBeside(const std::string& path, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  // The process and a counter make the name; O_EXCL makes sure it is no one else's file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    const std::string native = nativePath(name);
    UniqueFd file(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 && file.close()) return name;
    ::unlink(native.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

bool PosixFileSystem::replaceFile(const std::string& replacement, const std::string& target) {
  const std::string from = nativePath(replacement);
  const std::string to = nativePath(target);
  struct stat old {};
  if (::stat(to.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return false;
    // As on Windows: rename(2) would replace a file its owner made read-only.
    if (::access(to.c_str(), W_OK) != 0) return false;
    if (::chmod(from.c_str(), old.st_mode & 07777) != 0) return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  syncFolder(withoutLastComponent(to));
  return true;
}

bool PosixFileSystem::setHidden(const std::string&) { return true; }

}  // namespace k3
