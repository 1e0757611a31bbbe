#pragma once
// The owner-drawn looks: push, toggle and picture buttons, and the busy animation.
#include <windows.h>

#include "platform/win32/base/Win32Owners.h"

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
  int dpi = 96;  // the glyphs, ticks and corners are drawn at the window's scale
};

void paintButton(const DRAWITEMSTRUCT& item, const ButtonPaint& paint);

// Frame `frame` (0 to kBusyFrames - 1) of the busy animation over `area`.
inline constexpr int kBusyFrames = 8;
inline constexpr UINT kBusyFrameMs = 20;
void paintBusyFrame(HDC dc, const RECT& area, int frame);

// Paints into a memory bitmap of the target's size and copies it out at the end of the
// scope: controls that repaint often (the busy animation, owner-drawn buttons) do not flicker.
class BufferedPaint {
 public:
  BufferedPaint(HDC target, const RECT& area)
      : target_(target),
        area_(area),
        dc_(target),
        bitmap_(::CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
        selection_(dc_.get(), bitmap_.get()) {
    ::SetWindowOrgEx(dc_.get(), area.left, area.top, nullptr);
  }
  ~BufferedPaint() {
    ::SetWindowOrgEx(dc_.get(), 0, 0, nullptr);
    ::BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_.get(), 0, 0,
             SRCCOPY);
  }
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;

  HDC dc() const { return dc_.get(); }

 private:
  HDC target_;
  RECT area_;
  MemoryDc dc_;
  GdiObject<HBITMAP> bitmap_;
  Selection selection_;
};

}  // namespace k3
