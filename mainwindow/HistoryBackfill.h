#pragma once
// Fills the holes that missed draws leave in the main window's history: after a sleep, an
// outage or a slow network the poll brings a draw that does not follow the newest one the
// window holds, so the recent draws are loaded again and the history list and the plans are
// rebuilt from them.  A hole stays open, and is tried again, until the service has listed
// every draw down to the newest one held before it, or all it has.
#include <functional>
#include <optional>

#include "data/DrawRecord.h"
#include "data/DrawTable.h"

namespace k3 {

struct MainWindowParts;

class HistoryBackfill {
 public:
  static constexpr int kMinimumCount = 50;  // as at start-up
  static constexpr int kMaximumCount = 1000;

  explicit HistoryBackfill(MainWindowParts& parts) : parts_(&parts) {}

  // True when `arrived` is not the issue right after the newest draw of `history` (001 after
  // 082 of the day before).  Draws whose issues do not read as date and issue of the day give
  // false: there is no telling what follows them.
  static bool needed(const DrawHistory& history, const DrawRecord& arrived);
  // The recent draws up to `arrived`, newest first, followed by the draws of `history` older
  // than any of them; `arrived` itself when the service has not listed it yet.
  static DrawHistory merged(const DrawTable& fetched, const DrawHistory& history, const DrawRecord& arrived);

  // `rebuilt` is false, with nothing changed and nothing shown to the user, when the service
  // did not answer; the caller then carries on with the draw alone and calls `retry` later.
  using Done = std::function<void(bool rebuilt)>;

  // Reloads the recent draws from `arrived` down to the newest draw held before the hole (the
  // one of the first try while the hole is open) on the network worker, and with the answer
  // rebuilds the history, its list and the plans.  False, and `done` never runs, when no
  // reload starts (one is under way, or `arrived` has no issue to count from).
  bool run(const DrawRecord& arrived, Done done);
  // Another reload for the open hole, from the newest draw of the history; false when none
  // starts (no hole is open any more).
  bool retry(Done done);
  // True while the history has a hole that the service may still fill.
  bool holeOpen() const { return holeFloor_.has_value(); }
  bool running() const { return running_; }

 private:
  // The history, its list and the plans rebuilt from the listing.
  void rebuild(const DrawTable& table, const DrawRecord& arrived, const std::optional<DrawRecord>& floor, int count);

  MainWindowParts* parts_;
  bool running_ = false;  // a reload is outstanding on the worker; a second must not start
  // The newest draw the history held before the open hole: the reloads reach down to it, however
  // many draws have been put on top since.
  std::optional<DrawRecord> holeFloor_;
};

}  // namespace k3
