#pragma once
// A window system without windows: records what was loaded and lets a test script the
// message loop.
#include <functional>
#include <string>
#include <vector>

#include "platform/UiToolkit.h"

namespace k3::test {

class FakeUiToolkit : public UiToolkit {
 public:
  struct LoadedWindow {
    std::string caption;
    WindowEvents events;
  };

  WindowId loadWindow(const std::string& caption, WindowEvents events) override {
    windows.push_back({caption, std::move(events)});
    if (windows.back().events.onCreate) windows.back().events.onCreate();
    return static_cast<WindowId>(windows.size());
  }
  void runMessageLoop() override {
    ++loopsRun;
    if (duringLoop) duringLoop();
  }
  void pumpPendingEvents() override { ++pumps; }

  std::vector<LoadedWindow> windows;
  std::function<void()> duringLoop;  // what the user does while the loop runs
  int loopsRun = 0;
  int pumps = 0;
};

}  // namespace k3::test
