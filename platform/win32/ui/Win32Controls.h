#pragma once
// Creating the standard control of each design kind.  Texts and items come from the design;
// the caller records the control and hooks up its events.
#include <windows.h>

#include "platform/ControlRef.h"
#include "platform/WindowDesign.h"

namespace k3 {

struct ControlPlace {
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // the window or the canvas that holds the control
  ControlId id = 0;       // becomes the child's control id
  HFONT font = nullptr;
  bool acrossParent = false;  // spans its parent's whole width: a label is centred
  // Push buttons drawn by the system, for a window that does not paint them as the toolkit
  // does; the other button kinds are always drawn by their window.
  bool systemButtons = false;
  int dpi = 96;  // the design given to the functions below is already at this scale
};

// The child window of a control with a window of its own (every kind but timers, balloon
// tips and web views), from its design scaled to the window's DPI (scaleControl); null on
// failure.  It is placed above the controls made before it.
// A progress bar runs from 0 to 1000; a number box takes at most the design's limit.
HWND createControlWindow(const ControlDesign& design, const ControlPlace& place);

// A combo box's window includes its drop-down list: the design gives the closed height.
// Heights in pixels at `dpi`.
int comboWindowHeight(int closedHeight, int itemCount, int dpi);
// The list view's columns share its width less its border and scroll bar at `dpi`.
void fitListColumns(HWND list, int width, int dpi);

// List views (Win32ListControls.cpp): report style with the design's items as column
// titles; a check list has one column and a tick box per item.
HWND createListView(const ControlDesign& design, const ControlPlace& place, DWORD style);
HWND createCheckList(const ControlDesign& design, const ControlPlace& place, DWORD style);
// A check list's tick boxes drawn at `dpi` (Win32TickBoxImages.cpp).
void setTickBoxImages(HWND list, int dpi);

// Balloon tips (Win32BalloonTip.cpp): a tracking tooltip owned by the top-level window.
HWND createBalloonTip(HINSTANCE instance, HWND owner, HFONT font, int dpi);
// Its font and width at a new DPI.
void rescaleBalloonTip(HWND tip, HFONT font, int dpi);
void showBalloonTip(HWND tip, HWND owner, const std::wstring& text, int screenX, int screenY);
void hideBalloonTip(HWND tip, HWND owner);

// Picture boxes (Win32PictureBox.cpp) show what lies behind them, never their text (the
// picture's name); the busy one shows the busy animation over it until the box goes.
void drawPictureBox(HWND pictureBox, bool busy);

}  // namespace k3
