#pragma once
// Keeps the main window current between draws: every third tick of its 100 ms timer it shows
// the time left to the next draw, and once that has run out it shows that the draw is under
// way and polls until a new draw arrives, which it then puts everywhere it belongs.  The polls
// and reloads run on the network worker, one at a time: the ticks go on while they are out.
#include "data/DrawRecord.h"
#include "mainwindow/HistoryBackfill.h"

namespace k3 {

struct MainWindowParts;
class MainWindowController;

class DrawCountdown {
 public:
  // Passes between two tries of a back-fill that failed: the schedule's 6 s between polls.
  static constexpr int kBackfillRetryPasses = 20;

  DrawCountdown(MainWindowParts& parts, MainWindowController& controller)
      : parts_(&parts), controller_(&controller), backfill_(parts) {}

  void tick();
  int tickCount() const { return tickCount_; }
  bool backfillPending() const { return backfill_.holeOpen(); }

 private:
  MainWindowParts* parts_;
  MainWindowController* controller_;
  int tickCount_ = 0;
  HistoryBackfill backfill_;
  int passesSinceBackfillTry_ = 0;
  // The draw on top waits to go to the groups until the hole below it is filled: its plans over
  // the hole would go out as misses.
  bool sendHeld_ = false;

  void retryBackfill();
  void onPollAnswered(bool accepted, const DrawPair& pair);
  // The draw that arrived in the history and the plans (unless the reload rebuilt them with
  // it), then to the groups unless it waits for its hole.
  void finishArrival(const DrawPair& arrived, bool holeWasOpen, bool rebuilt);
};

}  // namespace k3
