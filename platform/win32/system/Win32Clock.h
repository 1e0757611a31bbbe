#pragma once
// The Windows system clock.
#include "platform/Clock.h"

namespace k3 {

class Win32Clock : public Clock {
 public:
  std::int64_t unixNow() override;
  LocalDateTime localNow() override;
  std::uint64_t millisecondsSinceStart() override;
};

}  // namespace k3
