/*
 * Implements the canvas window class with state kept per window. A CanvasState is created at
 * WM_NCCREATE, bound to the window and deleted at WM_NCDESTROY. The procedure erases with the
 * canvas brush, paints through paintCanvas, stores the font from WM_SETFONT and passes listed
 * child messages up to the root window. The free functions reach the state through stateOf, which
 * checks the class name first, so on other windows they do nothing or return white defaults.
 * Written lines are kept in design pixels and scaled only when painted.
 */
#include "platform/win32/ui/Win32Canvas.h"

#include <cwchar>

#include "platform/DisplayScale.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/ui/Win32Backdrop.h"

namespace k3 {
namespace {

// Written text starts a little in from the left edge.
constexpr int kTextIndent = 4;

// One written line; its top and height are design pixels measured from the canvas's top edge.
struct WrittenLine {
  std::wstring text;
  int top = 0;
  int height = 0;
};

struct CanvasState {
  COLORREF colour = RGB(255, 255, 255);
  GdiObject<HBRUSH> brush{::CreateSolidBrush(RGB(255, 255, 255))};
  HFONT font = nullptr;  // the toolkit's, set through WM_SETFONT
  int dpi = kDesignDpi;
  std::vector<WrittenLine> lines;  // design pixels
  // Where the next added line begins: it grows by each line's height and returns to 0 when the
  // text is cleared.
  int nextTop = 0;
};

// The class check keeps a pointer bound to some other kind of window from being read as a
// CanvasState.
CanvasState* stateOf(HWND canvas) { return isCanvas(canvas) ? boundObject<CanvasState>(canvas) : nullptr; }

// Messages a child sends to its parent. The canvas does not turn them into events, so they must
// reach the top-level window.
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
    // A canvas owns its state, so it binds one of its own rather than one passed in.
    case WM_NCCREATE:
      bindObject(canvas, new CanvasState);
      return ::DefWindowProcW(canvas, message, wParam, lParam);
    case WM_NCDESTROY:
      delete stateOf(canvas);
      // Unbinding after the delete means stateOf cannot hand out the freed state again.
      bindObject(canvas, nullptr);
      return ::DefWindowProcW(canvas, message, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(canvas, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, canvasBrush(canvas));
      // Returning nonzero tells Windows the background is already erased.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(canvas, &paint);
      RECT client;
      ::GetClientRect(canvas, &client);
      const CanvasState* state = stateOf(canvas);
      // Without state, the canvas paints at design DPI with no font of its own.
      paintCanvas(canvas, dc, client.right, client.bottom, state ? state->dpi : kDesignDpi,
                  state ? state->font : nullptr);
      ::EndPaint(canvas, &paint);
      return 0;
    }
    case WM_SETFONT:
      if (CanvasState* state = stateOf(canvas)) state->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is WM_SETFONT's redraw flag; the canvas repaints only when asked
      // to.
      if (LOWORD(lParam)) ::InvalidateRect(canvas, nullptr, TRUE);
      return 0;
    case WM_GETFONT: {
      const CanvasState* state = stateOf(canvas);
      return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    }
    default:
      break;
  }
  if (forwardsToTopLevel(message)) {
    const HWND topLevel = ::GetAncestor(canvas, GA_ROOT);
    // Messages are forwarded only when there is a distinct root; a canvas that is itself top-level
    // leaves them to DefWindowProcW.
    if (topLevel && topLevel != canvas) return ::SendMessageW(topLevel, message, wParam, lParam);
  }
  return ::DefWindowProcW(canvas, message, wParam, lParam);
}

}  // namespace

bool registerCanvasClass(HINSTANCE instance) {
  return registerWindowClass(instance, kCanvasClass, &canvasProc, {::LoadCursorW(nullptr, IDC_ARROW)});
}

bool isCanvas(HWND window) {
  wchar_t name[32];
  // The name is cut to 31 characters plus the terminator, and GetClassNameW returns 0 on failure,
  // so a failed call never matches.
  const int length = ::GetClassNameW(window, name, 32);
  return length > 0 && std::wcscmp(name, kCanvasClass) == 0;
}

void setCanvasColour(HWND canvas, COLORREF colour) {
  CanvasState* state = stateOf(canvas);
  if (!state) return;
  state->colour = colour;
  // reset releases the old brush. RDW_ALLCHILDREN repaints children that show the canvas colour
  // behind them.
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

void setCanvasDpi(HWND canvas, int dpi) {
  if (CanvasState* state = stateOf(canvas)) state->dpi = dpi;
}

void clearCanvasText(HWND canvas) {
  CanvasState* state = stateOf(canvas);
  if (!state) return;
  state->lines.clear();
  state->nextTop = 0;
  ::InvalidateRect(canvas, nullptr, TRUE);
}

// Every line in one call gets the same height. For example, three lines of height 20 on a fresh
// canvas get tops 0, 20 and 40, and nextTop becomes 60.
void addCanvasLines(HWND canvas, const std::vector<std::wstring>& lines, int lineHeight) {
  CanvasState* state = stateOf(canvas);
  if (!state) return;
  for (const std::wstring& line : lines) {
    state->lines.push_back({line, state->nextTop, lineHeight});
    state->nextTop += lineHeight;
  }
  ::InvalidateRect(canvas, nullptr, TRUE);
}

// Takes the background colour from the state, but the DPI and font from the arguments, so it can
// draw a picture at a scale other than the window's.
void paintCanvas(HWND canvas, HDC dc, int width, int height, int dpi, HFONT font) {
  const RECT area{0, 0, width, height};
  ::FillRect(dc, &area, canvasBrush(canvas));
  const CanvasState* state = stateOf(canvas);
  if (!state || state->lines.empty()) return;
  const COLORREF background = state->colour;
  // Weighted brightness from 0 to 255. Navy (0, 0, 128) gives 128 * 114 / 1000 = 14, which is
  // below 128, so the text is drawn light.
  const int luminance =
      (GetRValue(background) * 299 + GetGValue(background) * 587 + GetBValue(background) * 114) / 1000;
  ::SetTextColor(dc, luminance < 128 ? palette::kOnDark : palette::kText);
  ::SetBkMode(dc, TRANSPARENT);
  Selection selected(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  for (const WrittenLine& line : state->lines) {
    const int top = scalePixels(line.top, dpi);
    // Lines are stored in rising order of top, so once one starts below the area every later one
    // does too. Empty lines are skipped but still take up their height.
    if (top >= height) break;
    if (line.text.empty()) continue;
    RECT place{scalePixels(kTextIndent, dpi), top, width, scalePixels(line.top + line.height, dpi)};
    ::DrawTextW(dc, line.text.c_str(), static_cast<int>(line.text.size()), &place,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  }
}

}  // namespace k3
