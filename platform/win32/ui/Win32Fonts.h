#pragma once
// The fonts of the program's windows.  The system GUI font has no Chinese glyphs on many
// systems (and under Wine), so every control gets one of these explicitly.
#include <windows.h>

#include "platform/WindowDesign.h"
#include "platform/win32/base/Win32Owners.h"

namespace k3 {

// What a control's text is to the reader; decides its colour over the window background.
enum class FontRole {
  Normal,   // controls, list rows, labels
  Heading,  // bold: titles and headings over the window background
  Large,    // bold and large: the draw's digits
};

// The designs carry no fonts: a label drawn over the background gets its role from its
// height, so headings and the draw's digits stand out and small labels stay compact.
FontRole fontRoleFor(const ControlDesign& design);

// The fonts at one DPI: their sizes are in points, so they grow with the monitor's scale.
class Win32Fonts {
 public:
  explicit Win32Fonts(int dpi = 96);
  int dpi() const { return dpi_; }
  HFONT font(FontRole role) const;
  // The font of a control (its design in design pixels): by its role, a heading that would
  // not fit its place in the heading font in a smaller bold one, and list rows a little
  // smaller so that the issue numbers fit their column.
  HFONT fontFor(const ControlDesign& design) const;

 private:
  int dpi_;
  GdiObject<HFONT> normal_;
  GdiObject<HFONT> small_;
  GdiObject<HFONT> heading_;
  GdiObject<HFONT> smallHeading_;
  GdiObject<HFONT> large_;
};

}  // namespace k3
