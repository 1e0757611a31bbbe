/*
 * Each call holds the mutex while it writes the Beijing time stamp, the prefix and the line, and
 * std::endl flushes, so lines never interleave.
 */
#include "service/ServiceLog.h"

#include <ostream>

#include "service/draws/BeijingTime.h"
#include "service/UnixClock.h"

namespace k3::drawd {

void ServiceLog::operator()(const std::string& line) {
  std::lock_guard lock(mutex_);
  err_ << formatDateTime(beijingFromUnix(unixNow())) << " k3drawd: " << line << std::endl;
}

}  // namespace k3::drawd
