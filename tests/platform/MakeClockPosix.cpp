#include <stdlib.h>
#include <time.h>

#include "platform/posix/PosixClock.h"
#include "tests/platform/MakeClock.h"

namespace k3::test {

std::unique_ptr<Clock> makeClock() { return std::make_unique<PosixClock>(); }

bool enterTimeZone(const char* name) {
  ::setenv("TZ", name, 1);
  ::tzset();
  return true;
}

}  // namespace k3::test
