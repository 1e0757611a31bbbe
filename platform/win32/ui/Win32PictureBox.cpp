#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Paint.h"

namespace k3 {
namespace {

constexpr UINT_PTR kSubclassId = 0x4B33;  // any id unique among this box's subclasses
constexpr UINT_PTR kFrameTimer = 1;

// The frame number lives in the box's user data, which the static class leaves alone.
LRESULT CALLBACK pictureProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR busy) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kFrameTimer) break;
      ::SetWindowLongPtrW(box, GWLP_USERDATA, (::GetWindowLongPtrW(box, GWLP_USERDATA) + 1) % kBusyFrames);
      ::InvalidateRect(box, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(box, &paint);
      RECT area;
      ::GetClientRect(box, &area);
      {
        BufferedPaint buffer(dc, area);
        // The parent answers with the brush of what lies behind the box, aligned to it.
        const auto background = reinterpret_cast<HBRUSH>(::SendMessageW(
            ::GetParent(box), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(buffer.dc()), reinterpret_cast<LPARAM>(box)));
        ::FillRect(buffer.dc(), &area, background ? background : ::GetSysColorBrush(COLOR_BTNFACE));
        if (busy) paintBusyFrame(buffer.dc(), area, static_cast<int>(::GetWindowLongPtrW(box, GWLP_USERDATA)));
      }
      ::EndPaint(box, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      ::KillTimer(box, kFrameTimer);
      ::RemoveWindowSubclass(box, &pictureProc, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

void drawPictureBox(HWND pictureBox, bool busy) {
  if (!::SetWindowSubclass(pictureBox, &pictureProc, kSubclassId, busy ? 1 : 0)) {
    logLastError(L"SetWindowSubclass(picture box)");
    return;
  }
  if (busy && !::SetTimer(pictureBox, kFrameTimer, kBusyFrameMs, nullptr)) logLastError(L"SetTimer(busy)");
}

}  // namespace k3
