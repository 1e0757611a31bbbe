#pragma once
// The one door through which a window design, drawn in pixels at 96 DPI, becomes the pixels
// of a monitor at its own DPI.  Both toolkits build windows through it, so the places, the
// sizes and the fonts of every window grow by the same rule.
//
// The rule: every edge of a place (left, top, right, bottom) is scaled by dpi / 96 and
// rounded to the nearest pixel, halves away from zero; a width or height is the distance
// between its scaled edges.  Scaling is monotonic, so controls that touch at 96 DPI still
// touch, controls apart stay apart, and a control inside its parent stays inside.
#include "platform/UiToolkit.h"
#include "platform/WindowDesign.h"

namespace k3 {

inline constexpr int kDesignDpi = 96;

// A length or coordinate of the designs at `dpi`.
int scalePixels(int designPixels, int dpi);
// The design pixels that scale to `pixels` at `dpi`: exact for every value scalePixels gave
// at a DPI of 96 or more, the nearest one otherwise.
int unscalePixels(int pixels, int dpi);

// A place of the designs at `dpi`, by its edges, and back.
Rect scaleRect(const Rect& design, int dpi);
Rect unscaleRect(const Rect& pixels, int dpi);

// A font's height in pixels (the em, without the leading) from its size in tenths of a point.
int fontPixelHeight(int tenthsOfPoint, int dpi);

// A control's place and size at `dpi`; everything else as designed.
ControlDesign scaleControl(const ControlDesign& design, int dpi);
// Every control of the design at `dpi`, and the window's client size.  The window's own
// place stays: the toolkit places the window on its monitor.
WindowDesign scaleDesign(const WindowDesign& design, int dpi);

// The scale a window opens at: the monitor's DPI when the window fits its work area at it,
// otherwise the largest of the system's steps below it (multiples of 24 DPI, 25 %) at which it
// fits, and never below 96.  The client area is the design's; the frame is what the window
// adds around it at the monitor's DPI, in pixels.
int fittingDpi(int monitorDpi, int designWidth, int designHeight, int frameWidth, int frameHeight, int workWidth,
               int workHeight);

}  // namespace k3
