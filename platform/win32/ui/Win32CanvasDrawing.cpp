// Text written on a canvas, and the canvas taken as a picture.  The picture is painted into
// memory rather than read from the screen: the group send draws on a canvas that lies outside
// its window's visible area.
#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/clipboard/Win32BmpFile.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

HWND canvasWindow(const Win32Control* record) {
  return record && record->design.kind == ControlKind::Canvas ? record->hwnd : nullptr;
}

}  // namespace

void Win32UiToolkit::clearCanvas(ControlRef canvas) {
  if (const HWND hwnd = canvasWindow(liveControl(canvas))) clearCanvasText(hwnd);
}

void Win32UiToolkit::drawCanvasLines(ControlRef canvas, const std::vector<std::string>& lines, int lineHeight) {
  const HWND hwnd = canvasWindow(liveControl(canvas));
  if (!hwnd || lineHeight <= 0) return;
  std::vector<std::wstring> wide;
  wide.reserve(lines.size());
  for (const std::string& line : lines) wide.push_back(toWide(line));
  addCanvasLines(hwnd, wide, lineHeight);
}

std::vector<std::uint8_t> Win32UiToolkit::canvasPicture(ControlRef canvas) const {
  const Win32Control* record = liveControl(canvas);
  const HWND hwnd = canvasWindow(record);
  if (!hwnd) return {};
  // The size the program last gave it, at 96 DPI whatever the screen's scale: the picture is
  // pasted into chats, where it should not grow with this user's screen.
  const int width = record->design.width;
  const int height = record->design.height;
  const HFONT font = fontsAt(kDesignDpi).fontFor(record->design);
  return paintToBmpFile(width, height, [&](HDC dc) { paintCanvas(hwnd, dc, width, height, kDesignDpi, font); });
}

}  // namespace k3
