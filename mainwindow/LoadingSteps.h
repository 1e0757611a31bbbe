#pragma once
// The steps of loadData, for one run.
#include "data/DrawRecord.h"

namespace k3 {

struct MainWindowParts;
class MainWindowController;

class LoadingSteps {
 public:
  static constexpr int kRecentDrawCount = 50;

  LoadingSteps(MainWindowParts& parts, MainWindowController& controller) : parts_(&parts), controller_(&controller) {}

  bool run();
  // Shows the window, its page, the current draw and the history, and computes the plans.
  // False, after telling the user, when there is no draw to show.
  bool fillWindow();
  // Exactly `count` records, newest first, empty ones after the service's rows.  False, with
  // the history unchanged and the user told, when the service gives none.
  bool loadRecentDraws(int count, DrawHistory& history);

 private:
  MainWindowParts* parts_;
  MainWindowController* controller_;
};

}  // namespace k3
