#pragma once
// The running service's log: lines on stderr, stamped with Beijing time, whole lines even
// when several threads write.
#include <iosfwd>
#include <mutex>
#include <string>

namespace k3::drawd {

class ServiceLog {
 public:
  explicit ServiceLog(std::ostream& err) : err_(err) {}
  void operator()(const std::string& line);

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

}  // namespace k3::drawd
