#pragma once
// Where the served draws come from: the schedule simulator (the real timetable, or one draw
// every few seconds for demos, stamped with its issue's time in the timetable so that its
// history exports and imports like a real one; only the announced next draw keeps the
// clock's time, for the programs' countdown), and the store itself, which the operator's add and import
// commands may change while the server runs.  Each change is published to the board.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "service/draws/DrawSnapshot.h"
#include "service/store/DrawStore.h"
#include "service/draws/IssueSchedule.h"
#include "service/trend/TrendCache.h"

namespace k3::drawd {

enum class SimulationMode { kSchedule, kAccelerated, kOff };

struct FeedOptions {
  SimulationMode mode = SimulationMode::kSchedule;
  int drawEverySeconds = 60;          // kAccelerated
  std::optional<std::uint64_t> seed;  // reproducible dice
  int acceleratedBackfill = 60;       // history made at once in kAccelerated
};

// Three dice per issue: from the system's random source, or from the seed and the issue, so
// that a seeded run gives every issue the same dice whenever it is made.
class DiceSource {
 public:
  explicit DiceSource(std::optional<std::uint64_t> seed) : seed_(seed) {}
  std::array<int, 3> roll(const IssueSlot& slot);

 private:
  std::optional<std::uint64_t> seed_;
  std::random_device random_;
};

class DrawFeed {
 public:
  using Log = std::function<void(const std::string&)>;
  DrawFeed(DrawStore& store, DrawBoard& board, FeedOptions options, Log log = {});
  ~DrawFeed();
  DrawFeed(const DrawFeed&) = delete;
  DrawFeed& operator=(const DrawFeed&) = delete;

  // Back-fills the history due at `nowUnix` and publishes it.  False when the store fails.
  bool prepare(std::int64_t nowUnix, std::string& error);
  // Makes the draws due by `nowUnix`, picks up outside changes and publishes when anything changed.
  // While the store cannot be reached the published draws stay, and the draws made are kept
  // until it takes them.
  void step(std::int64_t nowUnix);
  // The next moment `step` has work: the next simulated draw (Unix seconds), if any.
  std::optional<std::int64_t> nextDueUnix() const;

  // A thread that calls step on time until stop.
  void start();
  void stop();

 private:
  Draw makeDraw(const IssueSlot& slot, std::int64_t drawUnix);
  bool store(const std::vector<Draw>& draws);
  bool publish();
  void run();

  DrawStore& store_;
  DrawBoard& board_;
  FeedOptions options_;
  Log log_;
  DiceSource dice_;
  std::optional<IssueSlot> lastSlot_;  // the newest simulated slot
  std::int64_t nextDue_ = 0;           // kAccelerated: when the next draw is made
  std::int64_t dataVersion_ = -1;
  std::vector<Draw> pending_;  // made but not yet stored (the store was unreachable)
  bool storeFailing_ = false;
  bool stale_ = false;  // the store is unreachable: the snapshot may be behind
  TrendCache trend_;  // brought up to date on each publish, so requests never count

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace k3::drawd
