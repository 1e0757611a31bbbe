#include "platform/DisplayScale.h"

#include <algorithm>
#include <cstdint>

namespace k3 {
namespace {

// value * numerator / denominator, rounded to the nearest integer, halves away from zero.
int mulDivRound(int value, int numerator, int denominator) {
  if (denominator <= 0) return value;
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(rounded);
}

// Windows offers its scales in steps of 25 %.
constexpr int kDpiStep = kDesignDpi / 4;

}  // namespace

int scalePixels(int designPixels, int dpi) { return mulDivRound(designPixels, dpi, kDesignDpi); }

int unscalePixels(int pixels, int dpi) { return mulDivRound(pixels, kDesignDpi, dpi); }

Rect scaleRect(const Rect& design, int dpi) {
  const int left = scalePixels(design.left, dpi);
  const int top = scalePixels(design.top, dpi);
  return Rect{left, top, scalePixels(design.left + design.width, dpi) - left,
              scalePixels(design.top + design.height, dpi) - top};
}

Rect unscaleRect(const Rect& pixels, int dpi) {
  const int left = unscalePixels(pixels.left, dpi);
  const int top = unscalePixels(pixels.top, dpi);
  return Rect{left, top, unscalePixels(pixels.left + pixels.width, dpi) - left,
              unscalePixels(pixels.top + pixels.height, dpi) - top};
}

int fontPixelHeight(int tenthsOfPoint, int dpi) { return mulDivRound(tenthsOfPoint, dpi, 720); }

ControlDesign scaleControl(const ControlDesign& design, int dpi) {
  ControlDesign scaled = design;
  const Rect place = scaleRect(Rect{design.left, design.top, design.width, design.height}, dpi);
  scaled.left = place.left;
  scaled.top = place.top;
  scaled.width = place.width;
  scaled.height = place.height;
  return scaled;
}

WindowDesign scaleDesign(const WindowDesign& design, int dpi) {
  WindowDesign scaled = design;
  scaled.width = scalePixels(design.width, dpi);
  scaled.height = scalePixels(design.height, dpi);
  for (ControlDesign& control : scaled.controls) control = scaleControl(control, dpi);
  return scaled;
}

int fittingDpi(int monitorDpi, int designWidth, int designHeight, int frameWidth, int frameHeight, int workWidth,
               int workHeight) {
  if (monitorDpi <= kDesignDpi) return monitorDpi > 0 ? monitorDpi : kDesignDpi;
  const auto fits = [&](int dpi) {
    return scalePixels(designWidth, dpi) + frameWidth <= workWidth &&
           scalePixels(designHeight, dpi) + frameHeight <= workHeight;
  };
  if (fits(monitorDpi)) return monitorDpi;
  // The steps below the monitor's DPI, largest first.
  for (int dpi = (monitorDpi - 1) / kDpiStep * kDpiStep; dpi > kDesignDpi; dpi -= kDpiStep) {
    if (fits(dpi)) return dpi;
  }
  return kDesignDpi;
}

}  // namespace k3
