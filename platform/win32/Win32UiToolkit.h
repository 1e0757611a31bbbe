#pragma once
// The window system on Windows: one window class for the program's top-level windows, one
// window procedure that turns messages into the window's events, and the message loop.
#include <windows.h>

#include <map>
#include <memory>

#include "platform/UiToolkit.h"

namespace k3 {

class Win32UiToolkit : public UiToolkit {
 public:
  explicit Win32UiToolkit(HINSTANCE instance);
  ~Win32UiToolkit() override;
  Win32UiToolkit(const Win32UiToolkit&) = delete;
  Win32UiToolkit& operator=(const Win32UiToolkit&) = delete;

  // Returns 0 when the window could not be created.
  WindowId loadWindow(const std::string& caption, WindowEvents events) override;
  // Returns when the last window is gone or a quit message arrives.
  void runMessageLoop() override;
  void pumpPendingEvents() override;

  // The handle of a window that is open, null otherwise.
  HWND windowHandle(WindowId id) const;

 private:
  struct Window;
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
  void forget(Window& window);

  HINSTANCE instance_;
  WindowId lastId_ = 0;
  bool closingDown_ = false;
  std::map<WindowId, std::unique_ptr<Window>> windows_;
};

}  // namespace k3
