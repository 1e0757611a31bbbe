#pragma once
// Every event of the main window: its creation and first activation run the two start-up
// phases, its close and destruction end the program, and the user's clicks, wheel, typing
// and links go to the controller, the plan list and the grids.
#include <cstdint>
#include <string>

#include "mainwindow/DrawCountdown.h"
#include "platform/UiToolkit.h"

namespace k3 {

struct MainWindowParts;
class MainWindowController;

class MainWindowHandlers : public WindowHandlers {
 public:
  static constexpr int kWheelStep = 15;

  MainWindowHandlers(MainWindowParts& parts, MainWindowController& controller)
      : parts_(&parts), controller_(&controller), countdown_(parts, controller) {}

  void created(WindowId window) override;
  void firstActivated(WindowId window) override;
  bool closeRequested(WindowId window) override;
  void destroyed(WindowId window) override;
  void clicked(ControlRef control) override;
  void wheel(ControlRef control, int steps) override;
  void scrolled(ControlRef control) override;
  // The plan box takes only Ctrl+C, and Ctrl+X as Ctrl+C: its text can be copied, not changed.
  bool charTyped(ControlRef control, std::uint32_t& character) override;
  // Once the window has loaded, links open in the browser and the view keeps its page.
  bool navigating(ControlRef control, const std::string& url) override;
  void ticked(ControlRef control) override;

  const DrawCountdown& countdown() const { return countdown_; }

 private:
  // Closes the window, which ends the program.
  void closeAndEnd(WindowId window);
  void onPlannerClicked(ControlRef button);
  void onCopyClicked(ControlRef button);
  void setUpScrollBar();
  // The formula area follows the scroll bar.
  void moveFormulaArea();

  MainWindowParts* parts_;
  MainWindowController* controller_;
  DrawCountdown countdown_;
};

}  // namespace k3
