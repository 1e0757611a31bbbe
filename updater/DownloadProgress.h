#pragma once
// The figures of a running download: the time it has run (pauses excluded), the speed of
// the last refresh interval and the time left at the speed of the last few seconds.  Times
// are milliseconds of any steady clock, passed in.
#include <cstdint>
#include <deque>
#include <optional>

namespace k3 {

class DownloadProgress {
 public:
  explicit DownloadProgress(std::int64_t total) : total_(total) {}

  // The download runs (again) from `received` bytes.
  void start(std::int64_t nowMs, std::int64_t received);
  // Paused or ended: its time stops.
  void stop(std::int64_t nowMs);
  // A refresh.  Fewer bytes than before means the download started over.
  void sample(std::int64_t nowMs, std::int64_t received);

  std::int64_t total() const { return total_; }
  std::int64_t received() const { return received_; }
  std::int64_t elapsedSeconds() const { return activeMs_ / 1000; }
  std::int64_t bytesPerSecond() const { return bytesPerSecond_; }
  // Unknown until bytes have come in the last few seconds.
  std::optional<std::int64_t> secondsLeft() const;
  // 0 to 1000.
  int permille() const;

 private:
  struct Sample {
    std::int64_t activeMs;
    std::int64_t received;
  };
  void advance(std::int64_t nowMs);
  void record(std::int64_t received);

  std::int64_t total_;
  std::int64_t received_ = 0;
  std::int64_t activeMs_ = 0;
  std::optional<std::int64_t> runningSince_;
  std::int64_t bytesPerSecond_ = 0;
  std::deque<Sample> window_;
};

}  // namespace k3
