#pragma once
// Keeps the main window current between draws: every third tick of its 100 ms timer it shows
// the time left to the next draw, and once that has run out it shows that the draw is under
// way and polls until a new draw arrives, which it then puts everywhere it belongs.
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
};

}  // namespace k3
