#pragma once
// The background picture of a top-level window, drawn once into a bitmap.  The window paints
// it, and controls that show the background (transparent labels, empty picture boxes,
// button corners) fill with a pattern brush of the same bitmap, aligned to their place: they
// look transparent and never leave old text behind when it changes.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/WindowDesign.h"
#include "platform/win32/base/Win32Owners.h"
#include "platform/win32/ui/Win32Fonts.h"

namespace k3 {

// Colours shared by the pictures and the owner-drawn controls.
namespace palette {
inline constexpr COLORREF kBandLeft = RGB(0x1F, 0x3F, 0x66);
inline constexpr COLORREF kBandRight = RGB(0x2D, 0x6A, 0xA3);
inline constexpr COLORREF kBody = RGB(0xF2, 0xF5, 0xF9);
inline constexpr COLORREF kBodyBottom = RGB(0xDC, 0xE4, 0xEE);
inline constexpr COLORREF kPanel = RGB(0xFF, 0xFF, 0xFF);
inline constexpr COLORREF kPanelBorder = RGB(0xC3, 0xCF, 0xDD);
inline constexpr COLORREF kHeader = RGB(0xE2, 0xE9, 0xF2);
inline constexpr COLORREF kText = RGB(0x23, 0x30, 0x3F);
inline constexpr COLORREF kHeading = RGB(0x1F, 0x3F, 0x66);
inline constexpr COLORREF kAccent = RGB(0xC0, 0x39, 0x2B);
inline constexpr COLORREF kSelected = RGB(0x2D, 0x6A, 0xA3);
inline constexpr COLORREF kOnDark = RGB(0xFF, 0xFF, 0xFF);
}  // namespace palette

class Win32Backdrop {
 public:
  // The picture that belongs to the design: the main window's own, or a plain one with the
  // caption in a title band for the other windows that draw their own frame.
  // Drawn at `dpi` by code, so it is sharp at every scale.  `captionFont` must outlive the
  // backdrop.
  static std::unique_ptr<Win32Backdrop> create(const WindowDesign& design, const std::wstring& caption,
                                               HFONT captionFont, int dpi);

  void paint(HDC dc, const RECT& area) const;  // area in client coordinates
  // The brush that paints the picture; the caller sets the brush origin to minus the
  // control's place in the window.
  HBRUSH brush() const { return brush_.get(); }
  // Text over the picture at a place: light on the title band, otherwise by role.
  COLORREF textColour(const RECT& place, FontRole role) const;
  HBRUSH labelBrush() const { return labelBrush_.get(); }  // behind opaque labels
  COLORREF labelColour() const { return labelColour_; }
  // Redraws the picture when it shows the caption; true when it changed.
  bool setCaption(const std::wstring& caption);

 private:
  Win32Backdrop(const WindowDesign& design, std::wstring caption, HFONT captionFont, int dpi);
  void redraw();

  bool main_;
  int dpi_;
  bool ownFrame_;
  int width_;
  int height_;
  int bandHeight_;
  std::wstring caption_;
  HFONT captionFont_;
  COLORREF labelColour_;
  GdiObject<HBITMAP> picture_;
  GdiObject<HBRUSH> brush_;
  GdiObject<HBRUSH> labelBrush_;
};

// Drawing pieces shared with the owner-drawn controls.
void fillGradient(HDC dc, const RECT& area, COLORREF from, COLORREF to, bool vertical);
void fillRoundRect(HDC dc, const RECT& area, int radius, COLORREF fill, COLORREF border);

// The main window's picture (a file of its own: it is part of that window's design), in
// pixels at `dpi`.
void paintMainBackdrop(HDC dc, int width, int height, int dpi);
inline constexpr int kMainBandHeight = 33;  // design pixels

}  // namespace k3
