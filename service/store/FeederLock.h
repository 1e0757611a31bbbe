#pragma once
// One feeder per database: a `serve` that writes simulated draws holds an exclusive lock on a
// file beside the database, so a second one cannot mix its dice into the same history.  The
// lock goes with the process, also when it is killed.
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/PosixOwners.h"

namespace k3::drawd {

class FeederLock {
 public:
  // nullptr and `error` set when another process holds the lock or the lock file cannot be made.
  static std::unique_ptr<FeederLock> acquire(const std::string& databasePath, std::string& error);
  FeederLock(const FeederLock&) = delete;
  FeederLock& operator=(const FeederLock&) = delete;

  // The lock file of a database: its path (made absolute, links resolved) + ".feeder-lock".
  static std::string lockPathOf(const std::string& databasePath);

 private:
  explicit FeederLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace k3::drawd
