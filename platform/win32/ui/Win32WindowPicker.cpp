// The window picker, as window finders have it: the user presses the mouse on the target icon,
// drags it over the desktop and lets go over a window.  While the button is held the picker has
// the mouse capture, the cursor is a crosshair, the box shows the empty place the target left,
// and the window the handler names is outlined by a red frame that lies over it.
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include <algorithm>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/ui/Win32Backdrop.h"
#include "platform/win32/ui/Win32Paint.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

constexpr UINT_PTR kPickerSubclass = 4;
constexpr wchar_t kOutlineClass[] = L"K3PickOutline";
constexpr int kOutlineWidth = 3;

// The drag state lives in the box's user data, which the static class leaves alone.
bool dragging(HWND picker) { return ::GetWindowLongPtrW(picker, GWLP_USERDATA) != 0; }

// Window handles carry 32 significant bits in 32- and 64-bit processes alike, as the desktop's
// window handles of the group send do.
std::int64_t handleValue(HWND window) {
  return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(window));
}
HWND handleOf(std::int64_t value) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(value)); }

HCURSOR crosshair() { return ::LoadCursorW(nullptr, IDC_CROSS); }

void paintPicker(HWND picker) {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(picker, &paint);
  RECT area;
  ::GetClientRect(picker, &area);
  {
    BufferedPaint buffer(dc, area);
    const HDC into = buffer.dc();
    // The parent answers with the brush of what lies behind the box, aligned to it.
    const auto background = reinterpret_cast<HBRUSH>(::SendMessageW(
        ::GetParent(picker), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(into), reinterpret_cast<LPARAM>(picker)));
    ::FillRect(into, &area, background ? background : ::GetSysColorBrush(COLOR_BTNFACE));
    RECT well = area;
    ::DrawEdge(into, &well, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (!dragging(picker)) {
      // A ring with a cross through it and a dot in the middle: the target.
      const int size = std::min(well.right - well.left, well.bottom - well.top) - 6;
      const int cx = (well.left + well.right) / 2;
      const int cy = (well.top + well.bottom) / 2;
      const int r = size / 2;
      GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, palette::kHeading));
      GdiObject<HBRUSH> dot(::CreateSolidBrush(palette::kAccent));
      const Selection penIn(into, pen.get());
      const Selection hollow(into, ::GetStockObject(NULL_BRUSH));
      ::Ellipse(into, cx - r, cy - r, cx + r + 1, cy + r + 1);
      ::MoveToEx(into, cx, cy - r - 2, nullptr);
      ::LineTo(into, cx, cy + r + 3);
      ::MoveToEx(into, cx - r - 2, cy, nullptr);
      ::LineTo(into, cx + r + 3, cy);
      const RECT centre{cx - 2, cy - 2, cx + 3, cy + 3};
      ::FillRect(into, &centre, dot.get());
    }
  }
  ::EndPaint(picker, &paint);
}

}  // namespace

LRESULT CALLBACK Win32UiToolkit::pickerProc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR self) {
  auto& toolkit = *reinterpret_cast<Win32UiToolkit*>(self);
  switch (message) {
    case WM_LBUTTONDOWN:
      ::SetWindowLongPtrW(picker, GWLP_USERDATA, 1);
      ::SetCapture(picker);
      ::SetCursor(crosshair());
      ::InvalidateRect(picker, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK:
      return 0;
    case WM_SETCURSOR:
      if (!dragging(picker)) break;
      ::SetCursor(crosshair());
      return TRUE;
    case WM_MOUSEMOVE:
      if (!dragging(picker)) break;
      toolkit.onPickerMoved(picker);
      return 0;
    case WM_LBUTTONUP: {
      if (!dragging(picker)) break;
      POINT point;
      ::GetCursorPos(&point);
      const HWND under = toolkit.windowUnderMouse(point);
      toolkit.endPickerDrag(picker);
      const Win32Control* control = toolkit.controlOf(picker);
      if (!control) return 0;
      DispatchScope scope(toolkit);
      const ControlRef ref = control->ref;
      const std::int64_t window = handleValue(under);
      toolkit.raise(ref.window, [ref, window](WindowHandlers& handlers) { handlers.windowPicked(ref, window); });
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Taken away (another window, a message box): the drag ends without a pick.
      if (dragging(picker)) toolkit.endPickerDrag(picker);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paintPicker(picker);
      return 0;
    case WM_NCDESTROY:
      if (dragging(picker)) toolkit.endPickerDrag(picker);
      ::RemoveWindowSubclass(picker, &Win32UiToolkit::pickerProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(picker, message, wParam, lParam);
}

void Win32UiToolkit::subclassPicker(Win32Control& control) {
  if (!::SetWindowSubclass(control.hwnd, &Win32UiToolkit::pickerProc, kPickerSubclass,
                           reinterpret_cast<DWORD_PTR>(this))) {
    logLastError(L"SetWindowSubclass(picker)");
  }
}

HWND Win32UiToolkit::windowUnderMouse(POINT point) const {
  const HWND under = ::WindowFromPoint(point);
  // The outline lies over the window it outlines: what is under the mouse there is that window.
  return under && under == pickOutline_ ? outlined_ : under;
}

void Win32UiToolkit::onPickerMoved(HWND picker) {
  const Win32Control* control = controlOf(picker);
  if (!control) return;
  POINT point;
  ::GetCursorPos(&point);
  const std::int64_t under = handleValue(windowUnderMouse(point));
  const ControlRef ref = control->ref;
  std::int64_t chosen = 0;
  {
    DispatchScope scope(*this);
    raise(ref.window, [ref, under, &chosen](WindowHandlers& handlers) { chosen = handlers.pickHovering(ref, under); });
  }
  // The handler may have ended the drag (a message box takes the capture).
  if (!::IsWindow(picker) || !dragging(picker)) return;
  outline(handleOf(chosen));
}

void Win32UiToolkit::endPickerDrag(HWND picker) {
  ::SetWindowLongPtrW(picker, GWLP_USERDATA, 0);
  outline(nullptr);
  if (::GetCapture() == picker) ::ReleaseCapture();
  ::InvalidateRect(picker, nullptr, FALSE);
}

void Win32UiToolkit::outline(HWND target) {
  RECT place{};
  if (!target || !::IsWindow(target) || !::GetWindowRect(target, &place)) {
    if (pickOutline_) ::ShowWindow(pickOutline_, SW_HIDE);
    outlined_ = nullptr;
    return;
  }
  if (!pickOutline_) {
    // The class keeps its brush for the life of the process.
    static const bool registered = registerWindowClass(instance_, kOutlineClass, &::DefWindowProcW,
                                                       {nullptr, nullptr, ::CreateSolidBrush(palette::kAccent)});
    if (!registered) return;
    // Never active, never on the taskbar, and a disabled window, which the mouse looks through.
    pickOutline_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kOutlineClass, L"",
                                     WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
    if (!pickOutline_) {
      logLastError(L"CreateWindowExW(outline)");
      return;
    }
  }
  if (target == outlined_ && ::IsWindowVisible(pickOutline_)) return;
  outlined_ = target;
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // A frame: the window's rectangle without its inside, so the target shows through.
  const HRGN frame = ::CreateRectRgn(0, 0, width, height);
  const HRGN inside = ::CreateRectRgn(kOutlineWidth, kOutlineWidth, width - kOutlineWidth, height - kOutlineWidth);
  ::CombineRgn(frame, frame, inside, RGN_DIFF);
  ::DeleteObject(inside);
  // The window owns the region from here on.
  if (!::SetWindowRgn(pickOutline_, frame, FALSE)) ::DeleteObject(frame);
  ::SetWindowPos(pickOutline_, HWND_TOPMOST, place.left, place.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::RedrawWindow(pickOutline_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace k3
