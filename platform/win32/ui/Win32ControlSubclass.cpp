// Subclasses of the standard controls: the edit and number boxes' typed characters go
// through the window's handler, and owner-drawn buttons keep the behaviour of ordinary ones.
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

constexpr UINT_PTR kEditSubclass = 1;
constexpr UINT_PTR kButtonSubclass = 2;
constexpr UINT_PTR kToggleSubclass = 3;
constexpr std::uint32_t kCtrlA = 1;

}  // namespace

void Win32UiToolkit::subclass(Win32Control& control) {
  const auto self = reinterpret_cast<DWORD_PTR>(this);
  BOOL done = TRUE;
  switch (control.design.kind) {
    case ControlKind::EditBox:
    case ControlKind::NumberBox:
      done = ::SetWindowSubclass(control.hwnd, &Win32UiToolkit::editProc, kEditSubclass, self);
      break;
    case ControlKind::ToggleButton:
      done = ::SetWindowSubclass(control.hwnd, &Win32UiToolkit::buttonProc, kToggleSubclass, self);
      break;
    case ControlKind::Button:
    case ControlKind::PictureButton:
      done = ::SetWindowSubclass(control.hwnd, &Win32UiToolkit::buttonProc, kButtonSubclass, self);
      break;
    case ControlKind::WindowPicker:
      subclassPicker(control);
      break;
    default:
      break;
  }
  if (!done) logLastError(L"SetWindowSubclass");
}

LRESULT CALLBACK Win32UiToolkit::editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self) {
  auto& toolkit = *reinterpret_cast<Win32UiToolkit*>(self);
  switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR: {
      // Characters composed by an input method come as WM_IME_CHAR, which the edit box
      // takes without a WM_CHAR: they pass the handler too.
      const Win32Control* control = toolkit.controlOf(edit);
      if (!control) break;
      DispatchScope scope(toolkit);
      const ControlRef ref = control->ref;
      auto character = static_cast<std::uint32_t>(wParam);
      bool keep = true;
      toolkit.raise(ref.window, [&](WindowHandlers& handlers) { keep = handlers.charTyped(ref, character); });
      if (!keep || !::IsWindow(edit)) return 0;
      // The edit control has no select-all key of its own (nor has Wine's).
      if (message == WM_CHAR && character == kCtrlA) {
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
      }
      return ::DefSubclassProc(edit, message, character, lParam);
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(edit, &Win32UiToolkit::editProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

LRESULT CALLBACK Win32UiToolkit::buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR) {
  switch (message) {
    case WM_LBUTTONDBLCLK:
      // An owner-drawn button reports a quick second click as a double click, which no
      // handler hears: make it the click it is.
      return ::DefSubclassProc(button, WM_LBUTTONDOWN, wParam, lParam);
    case BM_GETCHECK:
      if (id == kToggleSubclass) return toggleState(button) ? BST_CHECKED : BST_UNCHECKED;
      break;
    case BM_SETCHECK:
      if (id != kToggleSubclass) break;
      if (toggleState(button) != (wParam == BST_CHECKED)) {
        ::SetWindowLongPtrW(button, GWLP_USERDATA, wParam == BST_CHECKED ? 1 : 0);
        ::InvalidateRect(button, nullptr, FALSE);
      }
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(button, &Win32UiToolkit::buttonProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace k3
