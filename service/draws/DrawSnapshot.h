#pragma once
// What the server answers from: the recent draws and every reply text derived from them,
// rendered once per change so that a request only copies bytes.  Snapshots are immutable;
// a new one replaces the old as a whole.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service/draws/Draw.h"
#include "service/trend/TrendStats.h"

namespace k3::drawd {

inline constexpr int kMaxRecentDraws = 200;

struct NextDraw {
  std::string prefix;
  std::string issue;  // three digits
  std::string drawTime;
};

struct DrawSnapshot {
  std::vector<Draw> recent;  // newest first, at most kMaxRecentDraws
  std::optional<NextDraw> next;
  std::string newestIssue;                  // prefix + issue of the newest draw; "" before any
  std::string newestDrawText;               // the eight "| |" items; "" before any draw
  std::vector<std::string> drawLines;       // "prefix|+|issue|+|time|+|d1,d2,d3|+|sum", as `recent`
  // Every draw line is printable ASCII without '"' or '\\': JSON text as it stands, at any depth.
  bool drawLinesArePlain = true;
  std::array<std::string, 3> trendPages;    // HTML, for plans over 1, 2 and 3 issues
  std::shared_ptr<const TrendStats> trend;  // null: no history statistics yet

  const std::string& trendPage(int periods) const { return trendPages[static_cast<std::size_t>(periods - 1)]; }
};

std::shared_ptr<const DrawSnapshot> makeSnapshot(std::vector<Draw> recentNewestFirst, std::optional<NextDraw> next,
                                                 std::shared_ptr<const TrendStats> trend = nullptr);

// The next draw after a stored one by the daily timetable; nothing when the prefix is not a date.
std::optional<NextDraw> scheduledNextAfter(const Draw& draw);

// Where the writer publishes and the server threads read.  Readers keep their own copy and
// look at the version number first, so the hot path takes no lock.
class DrawBoard {
 public:
  DrawBoard();
  void publish(std::shared_ptr<const DrawSnapshot> snapshot);
  std::shared_ptr<const DrawSnapshot> current() const;
  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const DrawSnapshot> snapshot_;
  std::atomic<std::uint64_t> version_{0};
};

// One thread's view of a board.
class SnapshotReader {
 public:
  explicit SnapshotReader(const DrawBoard& board) : board_(board) {}
  const DrawSnapshot& get();

 private:
  const DrawBoard& board_;
  std::uint64_t seen_ = ~std::uint64_t{0};
  std::shared_ptr<const DrawSnapshot> snapshot_;
};

}  // namespace k3::drawd
