#include <windows.h>
// The common controls and the theme functions need the Windows types first.
#include <commctrl.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include "platform/DisplayScale.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Dpi.h"

namespace k3 {
namespace {

// One tick box, unticked or ticked, in the theme's look when one is active.
void drawTickBox(HDC dc, HWND list, const RECT& box, bool ticked) {
  if (const HTHEME theme = ::OpenThemeData(list, L"BUTTON")) {
    ::DrawThemeBackground(theme, dc, BP_CHECKBOX, ticked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, &box, nullptr);
    ::CloseThemeData(theme);
    return;
  }
  RECT frame = box;
  ::DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (ticked ? DFCS_CHECKED : 0));
}

}  // namespace

void setTickBoxImages(HWND list, int dpi) {
  // The list view draws its tick boxes at the system's scale; these follow the window's.
  const int side = systemMetricForDpi(SM_CXSMICON, dpi);
  const int boxSide = scalePixels(13, dpi);
  const HIMAGELIST images = ::ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 2, 0);
  if (!images) return;
  const HDC screen = ::GetDC(list);
  const HDC dc = ::CreateCompatibleDC(screen);
  const COLORREF background = ::GetSysColor(COLOR_WINDOW);
  const HBRUSH fill = ::CreateSolidBrush(background);
  bool complete = true;
  for (const bool ticked : {false, true}) {
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, side, side);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    const RECT all{0, 0, side, side};
    ::FillRect(dc, &all, fill);
    const int at = (side - boxSide) / 2;
    drawTickBox(dc, list, RECT{at, at, at + boxSide, at + boxSide}, ticked);
    ::SelectObject(dc, old);
    complete = complete && ::ImageList_AddMasked(images, bitmap, background) >= 0;
    ::DeleteObject(bitmap);
  }
  ::DeleteObject(fill);
  ::DeleteDC(dc);
  ::ReleaseDC(list, screen);
  if (!complete) {
    ::ImageList_Destroy(images);
    return;
  }
  // The list view destroys its state images with itself; the ones it had are ours now.
  const auto replaced =
      reinterpret_cast<HIMAGELIST>(::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(images)));
  if (replaced && replaced != images) ::ImageList_Destroy(replaced);
}

}  // namespace k3
