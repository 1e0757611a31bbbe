#pragma once
// Picking a window by pointing at it: the window under the mouse stands for the top-level
// window that holds it, and a few windows are never chats to pick: the program's own windows,
// the desktop and the taskbar.
#include <string>

#include "platform/DesktopWindows.h"

namespace k3 {

enum class PickRefusal {
  none,       // pickable
  noWindow,   // nothing under the mouse, or the window went away
  ownWindow,  // one of this program's windows
  desktop,    // the desktop, or the desktop's icon window
  taskbar,    // the taskbar, or a window inside it
  untitled,   // a window without a title can be neither listed nor found again
};

struct PickTarget {
  PickRefusal refusal = PickRefusal::noWindow;
  TopLevelWindow window;  // the top-level window, when pickable
};

// What picking the window under the mouse (a child window or a top-level one; 0 for none)
// comes to.
PickTarget pickTargetAt(DesktopWindows& desktop, WindowHandle underMouse);

// Why a window cannot be picked, for the user (GBK); "" when it can.
std::string pickRefusalText(PickRefusal refusal);

}  // namespace k3
