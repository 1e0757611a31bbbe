#pragma once
// The real clock of the build under test.
#include <memory>

#include "platform/Clock.h"

namespace k3::test {

std::unique_ptr<Clock> makeClock();

// Puts this process in the named zone where it can.  On Linux TZ switches it at once; a
// Windows process follows the machine's zone (under Wine: TZ when the process started), so
// there it only reports whether it already is in that zone.
bool enterTimeZone(const char* name);

}  // namespace k3::test
