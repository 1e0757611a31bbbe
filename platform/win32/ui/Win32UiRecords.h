#pragma once
// What the toolkit keeps about each window and control, shared by its source files.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/UiToolkit.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32Backdrop.h"
#include "platform/win32/ui/Win32UiToolkit.h"

namespace k3 {

class Win32WebView;

// Private messages and timers of the top-level windows.
inline constexpr UINT kFirstActivatedMessage = WM_APP + 1;
// WM_DPICHANGED, which the API level of the build leaves out.
inline constexpr UINT kDpiChangedMessage = 0x02E0;
// Design timers use their control id as timer id; a balloon's hide timer is offset by this.
inline constexpr UINT_PTR kBalloonTimerBase = 0x10000;
inline constexpr UINT kBalloonShowMs = 4000;
// Pixels by which the scroll bar's arrows and page areas move.
inline constexpr int kScrollLine = 15;

struct Win32Control {
  Win32Control();
  ~Win32Control();  // out of line: the web view is complete only there

  ControlRef ref;
  ControlDesign design;  // a copy keeps its template's design, so its name and events
  HWND hwnd = nullptr;   // none for a timer
  bool isCopy = false;
  std::string tag;
  int timerPeriod = 0;
  bool timerVisible = true;               // a timer has no window to hide
  std::vector<std::int64_t> checkValues;  // one per check-list item, in item order
  COLORREF colour = 0;                    // setBackgroundColour of a non-canvas control
  GdiObject<HBRUSH> colourBrush;          // set when `colour` applies
  std::string balloonText;
  std::unique_ptr<Win32WebView> webView;
};

struct Win32Window {
  Win32UiToolkit* toolkit = nullptr;
  WindowId id = 0;
  HWND hwnd = nullptr;
  WindowHandlers* handlers = nullptr;
  WindowDesign design;  // design pixels, as every place the toolkit keeps
  std::map<ControlId, std::unique_ptr<Win32Control>> controls;
  ControlId nextCopyId = 1;
  std::unique_ptr<Win32Backdrop> backdrop;
  int dpi = 96;  // the scale it is laid out at: the fit rule over its monitor's DPI
  bool activated = false;
  bool destroyRaised = false;
  bool visibilityChosen = false;  // the created handler showed or hid the window itself
  int wheelRemainder = 0;         // wheel distance below one step, kept for the next turn
  HWND lastFocus = nullptr;       // the control that had the keyboard when the window went inactive

  // The window's procedure hands every message to the toolkit (Win32WindowProc.cpp).
  LRESULT handleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
};

// Counts the toolkit's frames on the stack; the last one out frees the records of windows
// and controls destroyed meanwhile.
class DispatchScope {
 public:
  explicit DispatchScope(Win32UiToolkit& toolkit) : toolkit_(toolkit) { ++toolkit_.dispatchDepth_; }
  ~DispatchScope() {
    if (--toolkit_.dispatchDepth_ == 0) toolkit_.releaseGraveyard();
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  Win32UiToolkit& toolkit_;
};

template <class Call>
void Win32UiToolkit::raise(WindowId window, Call&& call) {
  if (closingDown_) return;
  Win32Window* record = liveWindow(window);
  if (!record || !record->handlers) return;
  DispatchScope scope(*this);
  call(*record->handlers);
}

// Toggle buttons are owner-drawn, which the button class cannot check: the state lives in
// the button's user data and the subclass answers BM_GETCHECK and BM_SETCHECK from it.
inline bool toggleState(HWND button) { return ::GetWindowLongPtrW(button, GWLP_USERDATA) != 0; }

std::wstring windowTextOf(HWND hwnd);

// Ends a web view's browser host (Win32ControlWebView.cpp), while its window still exists.
void releaseWebView(Win32Control& control);

}  // namespace k3
