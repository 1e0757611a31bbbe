/*
 * Draws a top-level window's background once into a bitmap the size of its client area, and makes
 * a pattern brush from that bitmap. The constructor fixes the size, band height and label colour
 * from the design and DPI, then calls redraw. redraw picks the main window's painter or the plain
 * one and rebuilds both bitmap and brush. paint copies a rectangle of the bitmap to the same place
 * on screen, and textColour picks a text colour by whether a place starts inside the title band.
 * setCaption redraws only when the plain picture would show a different caption.
 */
#include "platform/win32/ui/Win32Backdrop.h"

#include <algorithm>

#include "platform/DisplayScale.h"

namespace k3 {
namespace {

// Height of the title band on plain own-frame windows, in design pixels; it is scaled by the DPI
// wherever it is used.
constexpr int kPlainBandHeight = 32;

// Mixes each channel in a straight line, so step 0 gives `from` and step == steps gives `to`. For
// example, red 0 to 200 at step 1 of 4 gives 0 + 200 * 1 / 4 = 50. std::max stops a division by
// zero when steps is 0, as it is for a one-pixel gradient.
COLORREF blend(COLORREF from, COLORREF to, int step, int steps) {
  const auto mix = [&](int a, int b) { return a + (b - a) * step / std::max(steps, 1); };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

void paintPlainBackdrop(HDC dc, int width, int height, int dpi, bool ownFrame, const std::wstring& caption,
                        HFONT font) {
  const RECT all{0, 0, width, height};
  GdiObject<HBRUSH> body(::CreateSolidBrush(palette::kBody));
  ::FillRect(dc, &all, body.get());
  // A window without its own frame gets only the flat body, with no band and no caption.
  if (!ownFrame) return;

  const int band = scalePixels(kPlainBandHeight, dpi);
  fillGradient(dc, RECT{0, 0, width, band}, palette::kBandLeft, palette::kBandRight, false);

  Selection selected(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, palette::kOnDark);
  // DT_END_ELLIPSIS shortens a long caption with an ellipsis instead of letting it run into the
  // right margin.
  RECT text{scalePixels(12, dpi), 0, width - scalePixels(40, dpi), band};
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace

// Draws one line one pixel thick per pixel along the chosen axis, each with its own brush. Passing
// steps - 1 makes the last line exactly `to`: a width of 3 gives i = 0, 1, 2 over 2 steps, so
// from, the midpoint, then to. An empty or inverted area gives no steps and draws nothing.
void fillGradient(HDC dc, const RECT& area, COLORREF from, COLORREF to, bool vertical) {
  const int steps = vertical ? area.bottom - area.top : area.right - area.left;
  for (int i = 0; i < steps; ++i) {
    GdiObject<HBRUSH> brush(::CreateSolidBrush(blend(from, to, i, steps - 1)));
    const RECT line = vertical ? RECT{area.left, area.top + i, area.right, area.top + i + 1}
                               : RECT{area.left + i, area.top, area.left + i + 1, area.bottom};
    ::FillRect(dc, &line, brush.get());
  }
}

// The selections are declared after the brush and pen, so by reverse destruction order they end
// before the objects they select are released.
void fillRoundRect(HDC dc, const RECT& area, int radius, COLORREF fill, COLORREF border) {
  GdiObject<HBRUSH> brush(::CreateSolidBrush(fill));
  GdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, border));
  Selection selectedBrush(dc, brush.get());
  Selection selectedPen(dc, pen.get());
  ::RoundRect(dc, area.left, area.top, area.right, area.bottom, radius, radius);
}

// Uses new directly because the constructor is private and std::make_unique cannot reach it.
std::unique_ptr<Win32Backdrop> Win32Backdrop::create(const WindowDesign& design, const std::wstring& caption,
                                                     HFONT captionFont, int dpi) {
  return std::unique_ptr<Win32Backdrop>(new Win32Backdrop(design, caption, captionFont, dpi));
}

// The main window is recognised by its design name. Width and height are kept at least 1 pixel so
// the bitmap is never empty. The band height is 0 without an own frame, so textColour never treats
// a place as on the band.
Win32Backdrop::Win32Backdrop(const WindowDesign& design, std::wstring caption, HFONT captionFont, int dpi)
    : main_(design.name == "MainWindow"),
      dpi_(dpi),
      ownFrame_(design.ownFrame),
      width_(std::max(scalePixels(design.width, dpi), 1)),
      height_(std::max(scalePixels(design.height, dpi), 1)),
      bandHeight_(scalePixels(!design.ownFrame ? 0
                              : main_          ? kMainBandHeight
                                               : kPlainBandHeight,
                              dpi)),
      caption_(std::move(caption)),
      captionFont_(captionFont),
      labelColour_(main_ ? palette::kHeader : palette::kBody),
      labelBrush_(::CreateSolidBrush(labelColour_)) {
  // The picture and its brush exist from construction on; brush() and paint depend on it.
  redraw();
}

// Each call makes a new bitmap and brush through reset, which replaces the old ones.
void Win32Backdrop::redraw() {
  const ScreenDc screen;
  picture_.reset(::CreateCompatibleBitmap(screen.get(), width_, height_));
  {
    // The inner scope ends the memory DC and its selection before the pattern brush is made from
    // the bitmap.
    MemoryDc dc(screen.get());
    Selection selected(dc.get(), picture_.get());
    if (main_) {
      paintMainBackdrop(dc.get(), width_, height_, dpi_);
    } else {
      paintPlainBackdrop(dc.get(), width_, height_, dpi_, ownFrame_, caption_, captionFont_);
    }
  }
  // The brush is remade after the bitmap, so it always paints the current picture.
  brush_.reset(::CreatePatternBrush(picture_.get()));
}

// The picture covers the client area pixel for pixel, so the source and destination coordinates
// are the same.
void Win32Backdrop::paint(HDC dc, const RECT& area) const {
  MemoryDc source(dc);
  Selection selected(source.get(), picture_.get());
  ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.get(), area.left, area.top,
           SRCCOPY);
}

// A place whose top lies inside the band gets light text. For example, with a band of 33 pixels a
// label with top 20 is drawn light whatever its role.
COLORREF Win32Backdrop::textColour(const RECT& place, FontRole role) const {
  if (place.top < bandHeight_) return palette::kOnDark;
  switch (role) {
    case FontRole::Large:
      return palette::kAccent;
    case FontRole::Heading:
      return palette::kHeading;
    case FontRole::Normal:
      break;
  }
  return palette::kText;
}

bool Win32Backdrop::setCaption(const std::wstring& caption) {
  // Returns false for the main window, for windows without an own frame and for an unchanged
  // caption, because none of these would change the picture; callers repaint only on true.
  if (main_ || !ownFrame_ || caption == caption_) return false;
  caption_ = caption;
  redraw();
  return true;
}

}  // namespace k3
