#pragma once
// A window's design: the window's size and place and every control with its name, kind,
// parent, place, size and design-time text.  Designs are data (resources/designs/*.design),
// read by the real and the fake toolkit alike, so both build the same windows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k3 {

enum class ControlKind {
  Label,             // STATIC
  TransparentLabel,  // STATIC drawn over the window's background
  Button,            // push button
  ToggleButton,      // push button that stays pressed: caption and checked state
  PictureButton,     // button drawn as a picture (the window's own minimise and close)
  PictureBox,        // picture, or the busy animation when the design says so
  Canvas,            // child container: background colour, position, holds other controls
  VScrollBar,        // vertical scroll bar
  ComboBox,          // drop-down list of the design's items
  EditBox,           // multi-line text box
  NumberBox,         // single-line box that takes digits only, at most the design's limit
  ProgressBar,       // bar filled in thousandths of the whole
  ListView,          // report-style list with the design's column titles as items
  CheckList,         // list with a tick per item, a text and an integer value
  BalloonTip,        // balloon shown at a screen point
  WebView,           // embedded browser (or a link to the page where there is none)
  Timer,             // no window: ticks with a period in milliseconds
  WindowPicker,      // target icon the user drags onto another window to pick it
};

// A full progress bar's position: a bar shows thousandths of the whole.
inline constexpr int kProgressWhole = 1000;

struct ControlDesign {
  std::string name;  // GBK, the form's name (编辑框_计划)
  ControlKind kind = ControlKind::Label;
  std::string parent;  // GBK name of the canvas that holds it; "" for the window itself
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string text;                // GBK design-time text; CR LF line ends
  std::vector<std::string> items;  // GBK: combo items, list-view column titles
  bool visible = true;             // a template that only its copies show is hidden
  int limit = 0;                   // number box: the most digits typed; 0 for the box's own
};

struct WindowDesign {
  std::string name;     // GBK, the window's name (MainWindow)
  std::string caption;  // GBK design-time caption
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool ownFrame = false;  // draws its own title line: no system caption or border
  std::vector<ControlDesign> controls;

  // The control's 1-based position in `controls`, which is also its control id; 0 if none.
  int indexOf(std::string_view controlName) const;
};

// Parses a design text (UTF-8, one record per line; see resources/designs/README.md).
// Returns nullopt and sets `error` to a line-numbered message when the text is malformed.
std::optional<WindowDesign> parseWindowDesign(std::string_view utf8Text, std::string* error = nullptr);

// The built-in designs, compiled into every program.  Abort-free: a broken built-in design
// is a build fault that the design tests catch.
const WindowDesign& mainWindowDesign();
const WindowDesign& splashWindowDesign();
const WindowDesign& groupSendWindowDesign();
const WindowDesign& updaterWindowDesign();

}  // namespace k3
