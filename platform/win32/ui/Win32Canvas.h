#pragma once
// The canvas: a child window that holds other controls on a background of one colour.  It
// passes its children's notifications up to the top-level window, whose procedure turns
// them into events, so a control inside a canvas behaves as one placed on the window.
#include <windows.h>

#include <string>
#include <vector>

namespace k3 {

inline constexpr wchar_t kCanvasClass[] = L"K3Canvas";

// Registers the class once per process; false when that fails.
bool registerCanvasClass(HINSTANCE instance);

bool isCanvas(HWND window);
// The colour starts white; setting it repaints the canvas and its children.
void setCanvasColour(HWND canvas, COLORREF colour);
COLORREF canvasColour(HWND canvas);
HBRUSH canvasBrush(HWND canvas);  // owned by the canvas

// The DPI the canvas is shown at (96 until set): its lines are kept in design pixels.
void setCanvasDpi(HWND canvas, int dpi);

// Text written on the canvas stays, one line below the other, until it is cleared; the
// canvas repaints it, and paintCanvas draws it anywhere, so a hidden canvas can be pictured.
// Line heights are design pixels.
void clearCanvasText(HWND canvas);
void addCanvasLines(HWND canvas, const std::vector<std::wstring>& lines, int lineHeight);
// The background and the written lines into `dc`, for a canvas of the given size in pixels,
// at `dpi` in `font`.
void paintCanvas(HWND canvas, HDC dc, int width, int height, int dpi, HFONT font);

}  // namespace k3
