#pragma once
// The steps of prepareWindow, for one run.  The init call runs on the network worker: the
// steps after it continue when its answer arrives, and the window's thread never waits.
#include <functional>
#include <string>

#include "platform/ControlRef.h"

namespace k3 {

struct MainWindowParts;

class PreparationSteps {
 public:
  explicit PreparationSteps(MainWindowParts& parts) : parts_(&parts) {}

  // `finished(false)` when the program cannot go on (the user has been told why).
  using Finished = std::function<void(bool ready)>;

  // The steps object may go once this returns; `finished` runs from the message loop.
  void run(const std::string& formulaList, ControlRef plannerTemplate, ControlRef formulaTemplate, ControlRef planBox,
           Finished finished);
  // The init call against the primary endpoint, then the fallback, on the network worker;
  // the configuration is kept.  When both fail the user sees the client's last error.
  void connectDataService(std::function<void(bool connected)> connected);
  bool checkForUpdate(const std::string& latestVersion, const std::string& updateUrl);
  // The formula buttons; the canvas that holds them takes their height.
  void buildFormulaButtons(const std::string& formulaList, ControlRef templateButton);
  // The planner buttons; the first one is checked and becomes the plan manager's planner.
  void buildPlannerButtons(const std::string& plannerNames, ControlRef templateButton);

 private:
  // Eight planner buttons as wide as the formula buttons would run past the planner area,
  // and the last of them could not be clicked: the template narrows until the row fits.
  void fitPlannerRow(int columns, ControlRef templateButton);

  MainWindowParts* parts_;
};

}  // namespace k3
