// A window moved to a monitor of another DPI is laid out again there: the same controls,
// moved and given the fonts of the new scale, so everything they hold (texts, selections,
// ticks, scroll positions, list rows) stays as it was.
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include "platform/DisplayScale.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Dpi.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {

void Win32UiToolkit::relayout(Win32Window& window, int dpi, const RECT& outer) {
  const HWND hwnd = window.hwnd;
  // The fit rule over the new monitor: a smaller scale where the design would not fit it.
  const HMONITOR monitor = ::MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  const RECT frame = outerRectForDpi(RECT{0, 0, 0, 0}, style, exStyle, dpi);
  int scale = dpi;
  if (monitor && ::GetMonitorInfoW(monitor, &info)) {
    scale =
        fittingDpi(dpi, window.design.width, window.design.height, frame.right - frame.left, frame.bottom - frame.top,
                   info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top);
  }
  RECT place = outer;
  if (scale != dpi) {
    const RECT client{0, 0, scalePixels(window.design.width, scale), scalePixels(window.design.height, scale)};
    const RECT sized = outerRectForDpi(client, style, exStyle, dpi);
    place.right = place.left + (sized.right - sized.left);
    place.bottom = place.top + (sized.bottom - sized.top);
  }

  DispatchScope scope(*this);
  // Nothing is drawn half laid out.  (Redraw switched off and on would show a hidden window.)
  const bool shown = ::IsWindowVisible(hwnd) != FALSE;
  if (shown) ::SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
  window.dpi = scale;
  const Win32Fonts& fonts = fontsAt(scale);
  window.backdrop = Win32Backdrop::create(window.design, windowTextOf(hwnd), fonts.font(FontRole::Heading), scale);
  ::SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  for (auto& [id, control] : window.controls) {
    if (!control->hwnd) continue;
    const HFONT font = fonts.fontFor(control->design);
    if (control->design.kind == ControlKind::BalloonTip) {
      rescaleBalloonTip(control->hwnd, font, scale);
      continue;
    }
    ::SendMessageW(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    placeControl(window, *control);
    switch (control->design.kind) {
      case ControlKind::Canvas:
        setCanvasDpi(control->hwnd, scale);
        break;
      case ControlKind::CheckList:
        setTickBoxImages(control->hwnd, scale);
        fitListColumns(control->hwnd, scalePixels(control->design.width, scale), scale);
        break;
      case ControlKind::ListView:
        fitListColumns(control->hwnd, scalePixels(control->design.width, scale), scale);
        break;
      default:
        break;
    }
  }
  if (shown) ::SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace k3
