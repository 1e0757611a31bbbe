/*
 * Lets only one process make simulated draws for a database. It holds an exclusive, non-blocking
 * flock on a lock file next to the database. A refused caller gets a message with the holder's
 * process id, read from that file; the winner writes its own id into it.
 */
#include "service/store/FeederLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace k3::drawd {

std::string FeederLock::lockPathOf(const std::string& databasePath) {
  // Two spellings of one database ("db", "./db", a link to it) must meet at one lock.
  std::error_code ec;
  // Resolves links and "." so different spellings meet at one path; it falls back to the absolute
  // path, then to the text as given.
  std::filesystem::path path = std::filesystem::weakly_canonical(databasePath, ec);
  if (ec) path = std::filesystem::absolute(databasePath, ec);
  if (ec) path = databasePath;
  return path.string() + ".feeder-lock";
}

std::unique_ptr<FeederLock> FeederLock::acquire(const std::string& databasePath, std::string& error) {
  const std::string lockPath = lockPathOf(databasePath);
  // No O_TRUNC: the holder's process id must survive until the lock has been tried.
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) {
    error = "cannot create the lock file " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    // Saved before pread can change errno.
    const int lockErrno = errno;
    char holder[32] = "";
    const ssize_t n = ::pread(fd.get(), holder, sizeof holder - 1, 0);
    // pread gives -1 on error, so n is clamped to 0 before it is used as an index.
    holder[n > 0 ? n : 0] = '\0';
    std::string pid(holder);
    // An id of only blanks gives npos + 1 == 0 and is erased entirely.
    pid.erase(pid.find_last_not_of("\r\n ") + 1);
    if (lockErrno == EWOULDBLOCK) {
      error = "another k3drawd" + (pid.empty() ? std::string() : " (process " + pid + ")") +
              " already makes simulated draws for database " + databasePath +
              "; two would write different dice for the same issues.  Stop it, or start this one with "
              "--no-simulate to serve the same draws";
    } else {
      error = "cannot lock " + lockPath + ": " + std::strerror(lockErrno);
    }
    return nullptr;
  }
  // The holder's process id, for the message of the next one that tries.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first leaves no digits of a longer old id behind.
  if (::ftruncate(fd.get(), 0) == 0) [[maybe_unused]]
    const auto written = ::pwrite(fd.get(), pid.data(), pid.size(), 0);
  return std::unique_ptr<FeederLock>(new FeederLock(std::move(fd)));
}

}  // namespace k3::drawd
