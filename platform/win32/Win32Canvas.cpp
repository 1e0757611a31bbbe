/*
 * Provides a child window class that fills its background with its own colour and passes control
 * notifications on to the top-level window. Each window's CanvasState is created in WM_NCCREATE,
 * kept in GWLP_USERDATA and deleted in WM_NCDESTROY. The colour accessors read that state through
 * stateOf and fall back to white for windows of any other class. registerCanvasClass must succeed
 * before such windows are created.
 */
#include "platform/win32/Win32Canvas.h"

#include <cwchar>

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Gdi.h"

namespace k3 {
namespace {

struct CanvasState {
  COLORREF colour = RGB(255, 255, 255);
  GdiObject<HBRUSH> brush{::CreateSolidBrush(RGB(255, 255, 255))};
};

// The class-name check keeps the code from reading another class's user data as a CanvasState.
CanvasState* stateOf(HWND canvas) {
  return isCanvas(canvas) ? reinterpret_cast<CanvasState*>(::GetWindowLongPtrW(canvas, GWLP_USERDATA)) : nullptr;
}

bool forwardsToTopLevel(UINT message) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK canvasProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      ::SetWindowLongPtrW(canvas, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new CanvasState));
      return ::DefWindowProcW(canvas, message, wParam, lParam);
    case WM_NCDESTROY:
      delete stateOf(canvas);
      ::SetWindowLongPtrW(canvas, GWLP_USERDATA, 0);
      return ::DefWindowProcW(canvas, message, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(canvas, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, canvasBrush(canvas));
      // Nonzero tells the system the background is already painted.
      return 1;
    }
    default:
      break;
  }
  // Controls send these to their parent, the canvas, so the top-level window gets to handle them
  // as if the controls were its own.
  if (forwardsToTopLevel(message)) {
    const HWND topLevel = ::GetAncestor(canvas, GA_ROOT);
    // Skipping the send when the canvas is itself the root avoids sending the message back to the
    // canvas itself.
    if (topLevel && topLevel != canvas) return ::SendMessageW(topLevel, message, wParam, lParam);
  }
  return ::DefWindowProcW(canvas, message, wParam, lParam);
}

}  // namespace

bool registerCanvasClass(HINSTANCE instance) {
  WNDCLASSEXW canvasClass{};
  canvasClass.cbSize = sizeof canvasClass;
  canvasClass.lpfnWndProc = &canvasProc;
  canvasClass.hInstance = instance;
  canvasClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  canvasClass.lpszClassName = kCanvasClass;
  // A second registration counts as success.
  if (::RegisterClassExW(&canvasClass) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
  logLastError(L"RegisterClassExW(canvas)");
  return false;
}

bool isCanvas(HWND window) {
  wchar_t name[32];
  const int length = ::GetClassNameW(window, name, 32);
  return length > 0 && std::wcscmp(name, kCanvasClass) == 0;
}

void setCanvasColour(HWND canvas, COLORREF colour) {
  CanvasState* state = stateOf(canvas);
  if (!state) return;
  state->colour = colour;
  state->brush.reset(::CreateSolidBrush(colour));
  ::RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

COLORREF canvasColour(HWND canvas) {
  const CanvasState* state = stateOf(canvas);
  return state ? state->colour : RGB(255, 255, 255);
}

HBRUSH canvasBrush(HWND canvas) {
  const CanvasState* state = stateOf(canvas);
  return state ? state->brush.get() : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

}  // namespace k3
