// Windows laid out at the DPI of their monitor: every control of every design through the
// scaling door of the in-memory toolkit, at the scales Windows offers most, and the rule that
// picks a smaller scale when a window would not fit its monitor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/DisplayScale.h"
#include "platform/WindowDesign.h"
#include "tests/support/FakeUiToolkit.h"

namespace k3 {
namespace {

constexpr int kDpis[] = {96, 120, 144, 192};

const WindowDesign* const kDesigns[] = {&mainWindowDesign(), &splashWindowDesign(), &groupSendWindowDesign(),
                                        &updaterWindowDesign()};

// The stated rounding, worked out apart from the door: each edge times dpi / 96 to the
// nearest pixel, halves away from zero.
int expectedEdge(int edge, int dpi) {
  const double exact = edge * static_cast<double>(dpi) / 96.0;
  return static_cast<int>(exact < 0 ? -std::floor(-exact + 0.5) : std::floor(exact + 0.5));
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.left >= 0 && inner.top >= 0 && inner.left + inner.width <= outer.width &&
         inner.top + inner.height <= outer.height;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

bool hasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

struct Loaded {
  test::FakeUiToolkit ui;
  WindowHandlers handlers;
  WindowId id = 0;
  Loaded(const WindowDesign& design, int dpi) {
    ui.display.dpi = dpi;
    ui.display.workWidth = 7680;  // room for every design at every scale
    ui.display.workHeight = 4320;
    id = ui.loadWindow(design, handlers);
  }
  ControlRef ref(std::size_t index) const { return ControlRef{id, static_cast<ControlId>(index + 1)}; }
  // The parent's area in pixels: the window's client area or the canvas's.
  Rect parentArea(const WindowDesign& design, std::size_t index) {
    const std::string& parent = design.controls[index].parent;
    if (parent.empty()) return ui.pixelClientRect(id);
    return ui.pixelBounds(ControlRef{id, design.indexOf(parent)});
  }
};

TEST(DisplayScale, EveryControlOfEveryDesignScalesByItsEdges) {
  for (const WindowDesign* design : kDesigns) {
    for (const int dpi : kDpis) {
      SCOPED_TRACE(design->name + " at " + std::to_string(dpi) + " DPI");
      Loaded window(*design, dpi);
      ASSERT_NE(window.id, 0);
      const Rect client = window.ui.pixelClientRect(window.id);
      EXPECT_EQ(client.width, expectedEdge(design->width, dpi));
      EXPECT_EQ(client.height, expectedEdge(design->height, dpi));
      for (std::size_t i = 0; i < design->controls.size(); ++i) {
        const ControlDesign& control = design->controls[i];
        SCOPED_TRACE(std::to_string(i + 1));
        const Rect place = window.ui.pixelBounds(window.ref(i));
        EXPECT_EQ(place.left, expectedEdge(control.left, dpi));
        EXPECT_EQ(place.top, expectedEdge(control.top, dpi));
        EXPECT_EQ(place.left + place.width, expectedEdge(control.left + control.width, dpi));
        EXPECT_EQ(place.top + place.height, expectedEdge(control.top + control.height, dpi));
        // The program still speaks in design pixels.
        const Rect asDesigned = window.ui.bounds(window.ref(i));
        EXPECT_EQ(unscaleRect(place, dpi).width, asDesigned.width);
        EXPECT_EQ(unscaleRect(place, dpi).left, asDesigned.left);
      }
    }
  }
}

TEST(DisplayScale, ControlsStayInsideTheirParentsAndApartFromTheirSiblings) {
  for (const WindowDesign* design : kDesigns) {
    Loaded at96(*design, 96);
    for (const int dpi : kDpis) {
      SCOPED_TRACE(design->name + " at " + std::to_string(dpi) + " DPI");
      Loaded scaled(*design, dpi);
      const std::size_t count = design->controls.size();
      for (std::size_t i = 0; i < count; ++i) {
        const Rect place = scaled.ui.pixelBounds(scaled.ref(i));
        if (inside(at96.ui.pixelBounds(at96.ref(i)), at96.parentArea(*design, i))) {
          EXPECT_TRUE(inside(place, scaled.parentArea(*design, i))) << "control " << i + 1 << " leaves its parent";
        }
        for (std::size_t j = i + 1; j < count; ++j) {
          if (design->controls[i].parent != design->controls[j].parent) continue;
          const Rect a96 = at96.ui.pixelBounds(at96.ref(i));
          const Rect b96 = at96.ui.pixelBounds(at96.ref(j));
          if (!hasArea(a96) || !hasArea(b96) || overlap(a96, b96)) continue;
          EXPECT_FALSE(overlap(place, scaled.ui.pixelBounds(scaled.ref(j))))
              << "controls " << i + 1 << " and " << j + 1 << " overlap";
        }
      }
    }
  }
}

TEST(DisplayScale, ControlsMovedByTheProgramScaleAsDesignedOnes) {
  // The grids of copies are placed by the program in design pixels: the door scales them too.
  Loaded window(mainWindowDesign(), 144);
  const ControlRef formula = window.ui.ref(window.id, mainWindowDesign().controls[0].name);
  window.ui.setBounds(formula, Rect{8, 47, 140, 31});
  const Rect place = window.ui.pixelBounds(formula);
  EXPECT_EQ((std::vector{place.left, place.top, place.width, place.height}), (std::vector{12, 71, 210, 46}));
  EXPECT_EQ(window.ui.bounds(formula).top, 47);
}

TEST(DisplayScale, RoundTripFromPixelsIsExactAtAndAboveTheDesignScale) {
  for (const int dpi : {96, 110, 120, 144, 168, 192, 240, 288}) {
    for (int value = -300; value <= 3000; ++value) {
      ASSERT_EQ(unscalePixels(scalePixels(value, dpi), dpi), value) << value << " at " << dpi;
    }
  }
  EXPECT_EQ(scalePixels(1, 120), 1);  // 1.25
  EXPECT_EQ(scalePixels(2, 120), 3);  // 2.5, half away from zero
  EXPECT_EQ(scalePixels(-2, 120), -3);
  EXPECT_EQ(scalePixels(3, 144), 5);  // 4.5
}

TEST(DisplayScale, FontsComeFromPoints) {
  // Tenths of a point: 10 pt is 13 pixels at 96 DPI and twice that at 192.
  EXPECT_EQ(fontPixelHeight(100, 96), 13);
  EXPECT_EQ(fontPixelHeight(100, 144), 20);
  EXPECT_EQ(fontPixelHeight(100, 192), 27);
  EXPECT_EQ(fontPixelHeight(180, 96), 24);
  EXPECT_EQ(fontPixelHeight(180, 192), 48);
}

TEST(DisplayScale, AWindowTooLargeForItsMonitorTakesTheLargestScaleThatFits) {
  // The main window's client area is 1000 x 696; its own frame adds a 1-pixel border.
  const struct {
    int monitorDpi;
    int workWidth;
    int workHeight;
    int expected;
  } cases[] = {
      {96, 1920, 1040, 96},    // as designed
      {144, 3840, 2080, 144},  // room enough at 150 %
      {144, 1920, 1032, 120},  // 1044 rows at 150 % do not fit; 125 % does
      {168, 1920, 1040, 120},  // 175 % and 150 % do not fit
      {192, 2560, 1400, 192},  // 200 % fits with its frame: 1392 + 2 rows
      {192, 2560, 1393, 168},  // one row short at 200 %
      {120, 1280, 680, 96},    // a small laptop: back to 100 %
      {144, 800, 560, 96},     // not even 100 % fits: never smaller than designed
      {110, 1920, 1040, 110},  // a monitor between the steps keeps its own scale when it fits
      {110, 1024, 740, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.monitorDpi) + " DPI on " + std::to_string(c.workWidth) + "x" +
                 std::to_string(c.workHeight));
    EXPECT_EQ(fittingDpi(c.monitorDpi, 1000, 696, 2, 2, c.workWidth, c.workHeight), c.expected);
  }

  // The in-memory toolkit picks the same when it builds the window.
  test::FakeUiToolkit ui;
  WindowHandlers handlers;
  ui.display = test::FakeDisplay{144, 1920, 1032, 2, 2};
  const WindowId main = ui.loadWindow(mainWindowDesign(), handlers);
  EXPECT_EQ(ui.window(main).dpi, 120);
  EXPECT_EQ(ui.pixelClientRect(main).height, 870);
  // The smaller windows fit at the monitor's own scale.
  EXPECT_EQ(ui.window(ui.loadWindow(groupSendWindowDesign(), handlers)).dpi, 144);
}

}  // namespace
}  // namespace k3
