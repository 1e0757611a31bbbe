#pragma once
// The window system: windows with their life-cycle events and the message loop.
#include <cstdint>
#include <functional>
#include <string>

namespace k3 {

using WindowId = std::int32_t;

struct WindowEvents {
  std::function<void()> onCreate;         // while the window is being loaded
  std::function<void()> onFirstActivate;  // the first time it becomes active
  std::function<void()> onCloseRequest;   // the user asked to close it
  std::function<void()> onDestroy;
};

class UiToolkit {
 public:
  virtual ~UiToolkit() = default;
  // Loads a top-level window non-modally; its creation event runs before this returns.
  virtual WindowId loadWindow(const std::string& caption, WindowEvents events) = 0;
  // Dispatches window events until the program ends.
  virtual void runMessageLoop() = 0;
  // Lets the events already waiting run, then returns.
  virtual void pumpPendingEvents() = 0;
};

}  // namespace k3
