/*
 * Keeps a download's figures from times the caller passes in. start and stop bracket running
 * periods, and advance adds elapsed time only while running, so pauses add nothing. Each start and
 * sample records a point of running milliseconds and bytes in a window of about the last five
 * seconds, from which secondsLeft works. Only sample sets the speed, from the point before it.
 */
#include "updater/DownloadProgress.h"

#include <algorithm>

namespace k3 {
namespace {

// The time left follows the speed of the last few seconds: steady enough to read, quick to
// follow a new speed limit.
constexpr std::int64_t kWindowMs = 5000;

}  // namespace

void DownloadProgress::advance(std::int64_t nowMs) {
  if (runningSince_) {
    // Clamped at zero, so a time earlier than the last one adds nothing.
    activeMs_ += std::max<std::int64_t>(nowMs - *runningSince_, 0);
    runningSince_ = nowMs;
  }
}

void DownloadProgress::start(std::int64_t nowMs, std::int64_t received) {
  advance(nowMs);
  runningSince_ = nowMs;
  record(received);
}

void DownloadProgress::stop(std::int64_t nowMs) {
  advance(nowMs);
  runningSince_.reset();
  // The speed reads zero while paused.
  bytesPerSecond_ = 0;
}

void DownloadProgress::sample(std::int64_t nowMs, std::int64_t received) {
  advance(nowMs);
  const std::optional<Sample> last = window_.empty() ? std::nullopt : std::optional(window_.back());
  record(received);
  // With no earlier point, or with fewer bytes than before (a restart), the speed is zero until
  // the next sample.
  if (!last || received < last->received) {
    bytesPerSecond_ = 0;
    return;
  }
  const std::int64_t ms = activeMs_ - last->activeMs;
  // E.g. 1,000,000 more bytes over 2000 running ms gives 500,000 bytes a second; a zero interval
  // keeps the previous speed.
  bytesPerSecond_ = ms > 0 ? (received - last->received) * 1000 / ms : bytesPerSecond_;
}

void DownloadProgress::record(std::int64_t received) {
  // Kept within 0 to total, so bytes beyond total count as total; a negative total clamps
  // everything to 0.
  received_ = std::clamp<std::int64_t>(received, 0, std::max<std::int64_t>(total_, 0));
  // After a restart the older points would give a negative rate, so they go.
  if (!window_.empty() && received_ < window_.back().received) window_.clear();
  window_.push_back({activeMs_, received_});
  while (window_.size() > 2 && activeMs_ - window_[1].activeMs >= kWindowMs) window_.pop_front();
}

std::optional<std::int64_t> DownloadProgress::secondsLeft() const {
  const std::int64_t left = total_ - received_;
  if (left <= 0) return 0;
  // A rate needs two points.
  if (window_.size() < 2) return std::nullopt;
  const std::int64_t bytes = window_.back().received - window_.front().received;
  const std::int64_t ms = window_.back().activeMs - window_.front().activeMs;
  if (bytes <= 0 || ms <= 0) return std::nullopt;
  // left * ms / bytes, in seconds and rounded up, without overflow for any file size.
  const long double seconds = static_cast<long double>(left) * ms / bytes / 1000;
  // E.g. 1,500,000 bytes left, with the window gaining 1,000,000 over 5000 ms: 7.5 seconds,
  // rounded up to 8.
  return static_cast<std::int64_t>(seconds) + (seconds > static_cast<std::int64_t>(seconds) ? 1 : 0);
}

int DownloadProgress::permille() const {
  if (total_ <= 0) return 0;
  // E.g. 450 of 1000 bytes gives 450. long double keeps received_ * 1000 from overflowing.
  return static_cast<int>(static_cast<long double>(received_) * 1000 / total_);
}

}  // namespace k3
