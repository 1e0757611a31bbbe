#pragma once
// The two start-up phases of the main window: prepareWindow when it is created (connect,
// offer an update, lay out the planner and formula buttons, bind the plan box) and loadData
// when it is first activated (register the plans, fetch the draws, fill the window).
#include <functional>
#include <string>

#include "data/DrawRecord.h"
#include "platform/ControlRef.h"

namespace k3 {

struct MainWindowParts;

class MainWindowController {
 public:
  explicit MainWindowController(MainWindowParts& parts) : parts_(&parts) {}

  // `finished(false)` when the program cannot go on; the user has been told why.  Both phases
  // wait for the data service on the network worker: `finished` runs from the message loop.
  void prepareWindow(const std::string& formulaList, ControlRef plannerTemplate, ControlRef formulaTemplate,
                     ControlRef planBox, std::function<void(bool ready)> finished);
  void loadData(std::function<void(bool ready)> finished);
  // The plan length of the combo box for every plan, the history replayed, the length saved.
  void applyFormulaPeriods();
  // The pair's latest draw in the issue and dice labels.
  void showCurrentDraw(const DrawPair& pair);

 private:
  MainWindowParts* parts_;
};

}  // namespace k3
