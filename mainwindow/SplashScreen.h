#pragma once
// The busy window shown while the main window connects and loads.  Closing it by hand ends
// the program; closing it from the program does not.
#include <functional>
#include <string>

#include "platform/UiToolkit.h"

namespace k3 {

class SplashWindowHandlers : public WindowHandlers {
 public:
  SplashWindowHandlers(UiToolkit& ui, std::function<void()> endProgram)
      : ui_(&ui), endProgram_(std::move(endProgram)) {}

  void firstActivated(WindowId) override { ui_->pumpPendingEvents(); }
  bool closeRequested(WindowId) override;

 private:
  UiToolkit* ui_;
  std::function<void()> endProgram_;
};

class SplashScreen {
 public:
  SplashScreen(UiToolkit& ui, std::function<void()> endProgram) : ui_(&ui), handlers_(ui, std::move(endProgram)) {}

  // Opens the window with the caption and lets it paint; false, and the old caption stays,
  // when it is open already.
  bool show(const std::string& caption);
  // False when it was not open.
  bool close();
  bool isOpen() const { return window_ != 0 && ui_->windowExists(window_); }

 private:
  UiToolkit* ui_;
  SplashWindowHandlers handlers_;
  WindowId window_ = 0;
};

}  // namespace k3
