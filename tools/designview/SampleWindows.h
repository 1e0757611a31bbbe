#pragma once
// Handlers that fill a window with sample contents and give its buttons their plain effects
// (close, minimise, toggle, scroll), so that a design can be looked at and tried by hand.
#include <string>

#include "platform/MessageBoxes.h"
#include "platform/UiToolkit.h"

namespace designview {

class SampleWindow : public k3::WindowHandlers {
 public:
  // `caption` (GBK), when not empty, replaces the window's caption, so that tests can tell
  // their window from others.
  SampleWindow(k3::UiToolkit& ui, k3::MessageBoxes& messages, std::string caption)
      : ui_(ui), messages_(messages), caption_(std::move(caption)) {}

  void created(k3::WindowId window) override;
  void clicked(k3::ControlRef control) override;
  void wheel(k3::ControlRef control, int steps) override;
  void scrolled(k3::ControlRef control) override;
  void ticked(k3::ControlRef control) override;

 private:
  void fillMainWindow(k3::WindowId window);
  void fillGroupSendWindow(k3::WindowId window);
  void fillSplashWindow(k3::WindowId window);
  k3::ControlRef named(k3::WindowId window, const char* utf8Name) const;
  bool is(k3::ControlRef control, const char* utf8Name) const;

  k3::UiToolkit& ui_;
  k3::MessageBoxes& messages_;
  std::string caption_;
  int seconds_ = 332;
};

}  // namespace designview
