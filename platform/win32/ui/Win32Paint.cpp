/*
 * Draws the owner-drawn buttons and the busy animation. paintButton paints into a BufferedPaint
 * bitmap over the caller's background brush. Minimise and close draw only a glyph. Other looks get
 * a face (a gradient for push, a fill and a tick for a checked toggle), then the window's text,
 * then a focus rectangle. paintBusyFrame draws a ring of dots lit according to the frame number.
 */
#include "platform/win32/ui/Win32Paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/DisplayScale.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32Backdrop.h"

namespace k3 {
namespace {

constexpr int kTickLeft = 6;
constexpr int kTickWidth = 9;

std::wstring textOf(HWND window) {
  // One extra place holds the terminator. Resizing to the copied count gives the text as it is
  // now, even if it shrank in between.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// When pressed, the area is filled red for close or blue otherwise, and the glyph turns kOnDark.
// LineTo leaves out its end point, so the + 1 and - 1 reach the far pixel of each stroke.
void paintGlyph(HDC dc, const RECT& area, ButtonLook look, COLORREF colour, bool pressed, int dpi) {
  if (pressed) {
    GdiObject<HBRUSH> hot(
        ::CreateSolidBrush(look == ButtonLook::Close ? RGB(0xE8, 0x11, 0x23) : RGB(0x4A, 0x7F, 0xB5)));
    ::FillRect(dc, &area, hot.get());
    colour = palette::kOnDark;
  }
  const int cx = (area.left + area.right) / 2;
  const int cy = (area.top + area.bottom) / 2;
  const int half = scalePixels(5, dpi);
  GdiObject<HPEN> pen(::CreatePen(PS_SOLID, scalePixels(2, dpi), colour));
  Selection selected(dc, pen.get());
  if (look == ButtonLook::Minimise) {
    ::MoveToEx(dc, cx - half, cy + 1, nullptr);
    ::LineTo(dc, cx + half + 1, cy + 1);
  } else {
    ::MoveToEx(dc, cx - half, cy - half, nullptr);
    ::LineTo(dc, cx + half + 1, cy + half + 1);
    ::MoveToEx(dc, cx + half, cy - half, nullptr);
    ::LineTo(dc, cx - half - 1, cy + half + 1);
  }
}

// Push buttons that are not pressed get a gradient outlined through a null brush; every other case
// uses fillRoundRect. The text colour is set last for the caller's DrawTextW: grey when disabled,
// kOnDark when filled, kText otherwise.
void paintFace(HDC dc, const RECT& area, const ButtonPaint& paint, UINT state) {
  const int dpi = paint.dpi;
  const int radius = scalePixels(6, dpi);
  const bool pressed = (state & ODS_SELECTED) != 0;
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool filled = paint.look == ButtonLook::Toggle && paint.checked;
  COLORREF fill = filled ? palette::kSelected : RGB(0xFF, 0xFF, 0xFF);
  COLORREF border = filled ? RGB(0x1F, 0x4F, 0x80) : RGB(0xA9, 0xB8, 0xCA);
  if (pressed) fill = filled ? RGB(0x25, 0x5A, 0x8E) : RGB(0xE3, 0xEC, 0xF6);
  if (paint.look == ButtonLook::Push && !pressed) {
    fillGradient(dc, area, RGB(0xFF, 0xFF, 0xFF), RGB(0xE9, 0xEE, 0xF4), true);
    GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, border));
    Selection selectedBrush(dc, ::GetStockObject(NULL_BRUSH));
    Selection selectedPen(dc, pen.get());
    ::RoundRect(dc, area.left, area.top, area.right, area.bottom, radius, radius);
  } else {
    fillRoundRect(dc, area, radius, fill, border);
  }
  if (filled) {
    // A tick at the left edge says "chosen" without relying on colour alone.
    GdiObject<HPEN> pen(::CreatePen(PS_SOLID, scalePixels(2, dpi), palette::kOnDark));
    Selection selected(dc, pen.get());
    const int x = area.left + scalePixels(kTickLeft, dpi);
    const int y = (area.top + area.bottom) / 2;
    ::MoveToEx(dc, x, y, nullptr);
    ::LineTo(dc, x + scalePixels(3, dpi), y + scalePixels(3, dpi));
    ::LineTo(dc, x + scalePixels(kTickWidth, dpi), y - scalePixels(4, dpi));
  }
  ::SetTextColor(dc, disabled ? RGB(0x9A, 0xA4, 0xB0) : filled ? palette::kOnDark : palette::kText);
}

}  // namespace

void paintButton(const DRAWITEMSTRUCT& item, const ButtonPaint& paint) {
  RECT area;
  ::GetClientRect(item.hwndItem, &area);
  BufferedPaint buffer(item.hDC, area);
  const HDC dc = buffer.dc();
  // The corners show what is behind the button; the caller aligned the brush.
  POINT origin;
  ::GetBrushOrgEx(item.hDC, &origin);
  ::SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  ::FillRect(dc, &area, paint.background ? paint.background : ::GetSysColorBrush(COLOR_BTNFACE));

  // Title-line buttons show no text, so painting ends here.
  if (paint.look == ButtonLook::Minimise || paint.look == ButtonLook::Close) {
    paintGlyph(dc, area, paint.look, paint.glyphColour, (item.itemState & ODS_SELECTED) != 0, paint.dpi);
    return;
  }
  if (paint.look == ButtonLook::PictureText) {
    ::SetTextColor(dc, paint.glyphColour);
  } else {
    paintFace(dc, area, paint, item.itemState);
  }
  ::SetBkMode(dc, TRANSPARENT);
  Selection font(dc, paint.font ? static_cast<HGDIOBJ>(paint.font) : ::GetStockObject(DEFAULT_GUI_FONT));
  std::wstring text = textOf(item.hwndItem);
  RECT textArea = area;
  // Pressed text shifts one pixel right and down.
  if (item.itemState & ODS_SELECTED) ::OffsetRect(&textArea, 1, 1);
  if (paint.look == ButtonLook::Toggle && paint.checked) {
    // Centred on the button when that clears the tick, otherwise beside it.
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // At a scale that leaves pixels as they are, the clearance is 6 + 9 + 4 = 19. A 100-pixel
    // button with 70-pixel text has a 15-pixel margin, under 19, so the text area starts 17 pixels
    // further right.
    const int clearance = scalePixels(kTickLeft + kTickWidth + 4, paint.dpi);
    if ((area.right - area.left - extent.cx) / 2 < clearance) textArea.left += clearance - scalePixels(2, paint.dpi);
  }
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // ODS_NOFOCUSRECT hides the focus rectangle even when the button has focus.
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = area;
    ::InflateRect(&focus, -scalePixels(3, paint.dpi), -scalePixels(3, paint.dpi));
    ::DrawFocusRect(dc, &focus);
  }
}

// frame must be 0 to kBusyFrames - 1. Dot 0 sits at the top, and the angle grows clockwise because
// y runs downward. For frame 2, dot 2 has age 0 and is drawn one pixel larger, dots 1 and 0 have
// ages 1 and 2, and the rest are pale. On a 56-pixel area the ring radius is 17.92 and the dots
// are 4.
void paintBusyFrame(HDC dc, const RECT& area, int frame) {
  // Eight dots on a circle; the lit one walks round one place per frame with a fading tail.
  constexpr double kPi = 3.14159265358979323846;
  const int cx = (area.left + area.right) / 2;
  const int cy = (area.top + area.bottom) / 2;
  const int extent = std::min(area.right - area.left, area.bottom - area.top);
  const double ring = extent * 0.32;
  const int dot = std::max(2, extent / 14);
  for (int i = 0; i < kBusyFrames; ++i) {
    const int age = (frame - i + kBusyFrames) % kBusyFrames;  // 0 = lit now
    constexpr COLORREF kTail[] = {palette::kBandRight, RGB(0x5A, 0x8C, 0xC0), RGB(0x8F, 0xB2, 0xD8)};
    const COLORREF colour = age < 3 ? kTail[age] : RGB(0xCF, 0xDC, 0xEA);
    const double angle = 2 * kPi * i / kBusyFrames - kPi / 2;
    const int x = cx + static_cast<int>(std::lround(ring * std::cos(angle)));
    const int y = cy + static_cast<int>(std::lround(ring * std::sin(angle)));
    const int radius = age == 0 ? dot + 1 : dot;
    fillRoundRect(dc, RECT{x - radius, y - radius, x + radius + 1, y + radius + 1}, radius * 2, colour, colour);
  }
}

}  // namespace k3
