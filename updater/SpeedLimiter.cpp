/*
 * Paces a download against a limit counted from the bytes and time recorded when the limit was
 * set: waitMs gives the delay until the bytes read since then fit the limit, and chunkBytes gives
 * the size of each read.
 */
#include "updater/SpeedLimiter.h"

#include <algorithm>

namespace k3 {
namespace {

constexpr std::int64_t kSmallestChunk = 1024;

}  // namespace

void SpeedLimiter::setLimit(std::int64_t bytesPerSecond, std::int64_t nowMs, std::int64_t transferred) {
  bytesPerSecond_ = std::max<std::int64_t>(bytesPerSecond, 0);
  sinceMs_ = nowMs;
  sinceBytes_ = transferred;
}

std::int64_t SpeedLimiter::waitMs(std::int64_t nowMs, std::int64_t transferred) const {
  if (bytesPerSecond_ == 0 || transferred <= sinceBytes_) return 0;
  // Rounded up: the earliest moment at which the bytes so far keep to the limit.
  const long double dueMs = static_cast<long double>(transferred - sinceBytes_) * 1000 / bytesPerSecond_;
  const std::int64_t due = sinceMs_ + static_cast<std::int64_t>(dueMs) + (dueMs > static_cast<std::int64_t>(dueMs));
  return std::max<std::int64_t>(due - nowMs, 0);
}

std::int64_t SpeedLimiter::chunkBytes(std::int64_t usual) const {
  if (bytesPerSecond_ == 0) return usual;
  // At 2000 bytes a second a quarter is 500, which is raised to kSmallestChunk.
  return std::clamp<std::int64_t>(bytesPerSecond_ / 4, kSmallestChunk, usual);
}

}  // namespace k3
