#pragma once
// The owner-drawn looks: push, toggle and picture buttons, and the busy animation.
#include <windows.h>

namespace k3 {

enum class ButtonLook {
  Push,
  Toggle,    // filled when checked, so the chosen planners and formulas stand out
  Minimise,  // picture buttons of a window's own title line
  Close,
  PictureText,  // a picture button without a known picture: its text
};

struct ButtonPaint {
  ButtonLook look = ButtonLook::Push;
  bool checked = false;
  HBRUSH background = nullptr;  // what lies behind the rounded corners, origin already set
  COLORREF glyphColour = 0;     // picture buttons: the colour over the background
  HFONT font = nullptr;
};

void paintButton(const DRAWITEMSTRUCT& item, const ButtonPaint& paint);

// Frame `frame` (0 to kBusyFrames - 1) of the busy animation over `area`.
inline constexpr int kBusyFrames = 8;
inline constexpr UINT kBusyFrameMs = 20;
void paintBusyFrame(HDC dc, const RECT& area, int frame);

}  // namespace k3
