#pragma once
// The steps of loadData, for one run.  The first poll and the recent draws come from the
// network worker; each step continues when its answer arrives.
#include <functional>

#include "data/DrawRecord.h"

namespace k3 {

struct MainWindowParts;
class MainWindowController;

class LoadingSteps {
 public:
  static constexpr int kRecentDrawCount = 50;

  LoadingSteps(MainWindowParts& parts, MainWindowController& controller) : parts_(&parts), controller_(&controller) {}

  // `finished(false)` when the program cannot go on (the user has been told why).
  using Finished = std::function<void(bool ready)>;

  // The steps object may go once these return; `finished` runs from the message loop.
  void run(Finished finished);
  // Shows the window, its page, the current draw and the history, and computes the plans.
  // Not ready, after telling the user, when there is no draw to show.
  void fillWindow(Finished finished);
  // Exactly `count` records, newest first, empty ones after the service's rows.  False, with
  // the history unchanged and the user told, when the service gives none.
  void loadRecentDraws(int count, DrawHistory& history, std::function<void(bool loaded)> loaded);

 private:
  MainWindowParts* parts_;
  MainWindowController* controller_;
};

}  // namespace k3
