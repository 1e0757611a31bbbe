#pragma once
// The window system in memory, for unit tests of window logic.  Windows are built from the
// same designs as the real ones; everything the program does to them is kept for the test
// to read, and the test acts as the user: clicks, typing, the wheel, the scroll bar, timer
// ticks, closing, activating, links in the web view.
//
// Events are raised at once, inside the call that causes them, except the first activation:
// as on Windows it waits in the queue until the message loop or a pump delivers it, so the
// code that activated the window has finished by then.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/UiToolkit.h"

namespace k3::test {

struct FakeControl {
  ControlDesign design;
  ControlRef ref;
  ControlRef copiedFrom;  // null for a control of the design
  bool destroyed = false;

  std::string text;
  Rect bounds;
  bool visible = true;
  bool enabled = true;
  std::string tag;
  std::optional<std::vector<int>> background;  // red, green, blue
  bool checked = false;
  int scrollMaximum = 0;
  int scrollPosition = 0;
  int comboItem = -1;
  int caretMovesToEnd = 0;
  int progress = 0;                            // progress bar: thousandths
  std::vector<std::vector<std::string>> rows;  // list view
  struct CheckItem {
    std::u16string text;
    std::int64_t value = 0;
    bool ticked = false;
  };
  std::vector<CheckItem> checkItems;
  int currentCheckItem = 0;
  int timerPeriod = 0;
  std::string url;                       // web view: the page shown
  std::vector<std::string> navigations;  // web view: addresses the program asked for
  std::vector<std::string> drawnLines;   // canvas: written since the last clear, in order
  int drawnLineHeight = 0;               // canvas: the line height of the last write
  int canvasClears = 0;
};

struct FakeWindow {
  WindowId id = 0;
  WindowDesign design;
  WindowHandlers* handlers = nullptr;
  std::string caption;
  Rect rect;
  bool exists = true;
  bool visible = true;
  bool minimized = false;
  bool everActivated = false;
  int activations = 0;
  int dpi = 96;                       // the scale the window is laid out at (DisplayScale)
  std::vector<FakeControl> controls;  // control id - 1
};

// The monitor the windows open on, and what its frame adds around a window's client area.
struct FakeDisplay {
  int dpi = 96;
  int workWidth = 1920;
  int workHeight = 1040;
  int frameWidth = 0;
  int frameHeight = 0;
};

struct ShownBalloon {
  ControlRef tip;
  std::string text;
  int x = 0;
  int y = 0;
};

class FakeUiToolkit : public UiToolkit {
 public:
  // --- UiToolkit
  WindowId loadWindow(const WindowDesign& design, WindowHandlers& handlers) override;
  bool windowExists(WindowId window) const override;
  void destroyWindow(WindowId window) override;
  void setWindowVisible(WindowId window, bool visible) override;
  bool windowVisible(WindowId window) const override;
  void activateWindow(WindowId window) override;
  void minimizeWindow(WindowId window) override;
  void setWindowCaption(WindowId window, const std::string& caption) override;
  Rect windowRect(WindowId window) const override;

  ControlRef control(WindowId window, const std::string& name) const override;
  std::string controlName(ControlRef control) const override;
  std::string text(ControlRef control) const override;
  void setText(ControlRef control, const std::string& text) override;
  Rect bounds(ControlRef control) const override;
  void setBounds(ControlRef control, const Rect& bounds) override;
  bool visible(ControlRef control) const override;
  void setVisible(ControlRef control, bool visible) override;
  void setEnabled(ControlRef control, bool enabled) override;
  std::string tag(ControlRef control) const override;
  void setTag(ControlRef control, const std::string& tag) override;
  void setBackgroundColour(ControlRef control, int red, int green, int blue) override;
  ControlRef copyControl(ControlRef templateControl) override;
  void destroyControl(ControlRef copy) override;

  bool checked(ControlRef toggle) const override;
  void setChecked(ControlRef toggle, bool checked) override;

  void setScrollMaximum(ControlRef bar, int maximum) override;
  int scrollPosition(ControlRef bar) const override;
  void setScrollPosition(ControlRef bar, int position) override;

  void selectComboItem(ControlRef combo, int index) override;
  int selectedComboItem(ControlRef combo) const override;

  void moveCaretToEnd(ControlRef edit) override;

  void setProgress(ControlRef bar, int thousandths) override;

  void insertListRow(ControlRef list, int row, const std::vector<std::string>& cells) override;
  void clearListRows(ControlRef list) override;
  int listRowCount(ControlRef list) const override;
  std::string listCell(ControlRef list, int row, int column) const override;

  int addCheckItem(ControlRef list, const std::string& text, std::int64_t value) override;
  void removeCheckItem(ControlRef list, int index) override;
  int checkItemCount(ControlRef list) const override;
  std::string checkItemText(ControlRef list, int index) const override;
  void setCheckItemText(ControlRef list, int index, const std::string& text) override;
  std::int64_t checkItemValue(ControlRef list, int index) const override;
  bool checkItemTicked(ControlRef list, int index) const override;
  void setCheckItemTicked(ControlRef list, int index, bool ticked) override;
  int currentCheckItem(ControlRef list) const override;
  int addCheckItem16(ControlRef list, const std::u16string& text, std::int64_t value) override;
  std::u16string checkItemText16(ControlRef list, int index) const override;
  void setCheckItemText16(ControlRef list, int index, const std::u16string& text) override;

  void showBalloon(ControlRef tip, const std::string& text, int screenX, int screenY) override;

  void setTimerPeriod(ControlRef timer, int milliseconds) override;
  int timerPeriod(ControlRef timer) const override;

  void navigate(ControlRef view, const std::string& url) override;

  void clearCanvas(ControlRef canvas) override;
  void drawCanvasLines(ControlRef canvas, const std::vector<std::string>& lines, int lineHeight) override;
  // A stand-in for the image: the text "picture <width>x<height>" and then every drawn line,
  // each after a line feed, as bytes.
  std::vector<std::uint8_t> canvasPicture(ControlRef canvas) const override;

  // Delivers the waiting events, then runs `duringLoop`, then delivers what that left.
  void runMessageLoop() override;
  // Delivers the waiting events, then runs `duringPump`.
  void pumpPendingEvents() override;
  // Queued behind the waiting events (one thread: the fakes of the network answer on it).
  void postToUiThread(std::function<void()> task) override;
  // Delivers the waiting events, as the message loop does when it gets control.
  void deliverWaitingEvents();

  // --- what the test reads
  // The newest window built from the design of that name that still exists; 0 if none.
  WindowId windowNamed(const std::string& designName) const;
  // Every window ever built from that design, oldest first.
  std::vector<WindowId> windowsNamed(const std::string& designName) const;
  FakeWindow& window(WindowId window);
  // The control, or nullptr for an unknown reference.
  FakeControl* find(ControlRef control);
  const FakeControl* find(ControlRef control) const;
  FakeControl& at(ControlRef control);  // fails the test for an unknown reference
  ControlRef ref(WindowId window, const std::string& name) const { return control(window, name); }
  // The copies of a template that have not been destroyed, in the order they were made.
  std::vector<ControlRef> copiesOf(ControlRef templateControl) const;
  std::vector<std::vector<std::string>> listRows(ControlRef list) const;
  // Where the control lies in its parent on the screen, in pixels: its bounds through the
  // scaling door at its window's DPI.
  Rect pixelBounds(ControlRef control) const;
  // The window's client size on the screen, in pixels.
  Rect pixelClientRect(WindowId window) const;

  // --- what the user does; each returns false when the control cannot take it (unknown,
  // destroyed, hidden, disabled, a window that is gone)
  // A toggle button toggles first, then `clicked` runs.
  bool click(ControlRef control);
  // What reached the box: the character, possibly replaced, or nullopt when it was discarded.
  // A number box, as the real one, takes digits only and no more than its limit.
  std::optional<std::uint32_t> typeChar(ControlRef edit, std::uint32_t character);
  bool wheel(ControlRef control, int steps);
  bool dragScrollBar(ControlRef bar, int position);
  // One tick of a running timer; then the events it left waiting (a posted answer) run, as
  // the message loop takes them next.
  bool tick(ControlRef timer);
  // One tick of every running timer of every window, `times` times over.
  void tickTimers(int times = 1);
  // True when the window agreed and is gone.
  bool requestClose(WindowId window);
  void activate(WindowId window) { activateWindow(window); }
  // A link clicked in the page; true when the view went there.
  bool followLink(ControlRef view, const std::string& url);
  void selectCheckItem(ControlRef list, int index);
  // The mouse pressed on a window picker, moved over each window of `path` in turn (the
  // window under the mouse as the system names it, 0 for none) and released over the last.
  // What the handler outlined at each step is recorded in `outlined`.
  bool dragPicker(ControlRef picker, const std::vector<std::int64_t>& path);

  // --- the monitor; a window picks its scale by the fit rule when it is loaded
  FakeDisplay display;

  // --- recorded
  std::vector<ShownBalloon> balloons;
  std::vector<std::int64_t> outlined;  // the last drag's outlined window at each step
  int loopsRun = 0;
  int pumps = 0;
  int tasksPosted = 0;
  // Calls with a reference to no control, a destroyed one or a window that is gone: a
  // correct program makes none.
  mutable int invalidUses = 0;
  std::function<void()> duringLoop;  // what the user does while the message loop runs
  std::function<void()> duringPump;  // what happens while waiting events run (not nested)

 private:
  const FakeWindow* liveWindow(WindowId window) const;
  FakeWindow* liveWindow(WindowId window);
  FakeControl* live(ControlRef control);
  const FakeControl* live(ControlRef control) const;
  bool usable(const FakeControl* control) const;

  std::map<WindowId, FakeWindow> windows_;
  WindowId lastWindow_ = 0;
  bool pumping_ = false;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace k3::test
