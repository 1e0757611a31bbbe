/*
 * Keeps the toolkit's windows and controls in memory so tests can drive them as a user would and
 * read back what the program did. Windows live in `windows_` under ids from a counter that only
 * grows. A destroyed window is marked gone rather than erased, so test reads still see it. A
 * control's id is its 1-based position in its window's `controls`, and controls are only ever
 * appended. Program-facing calls go through `live`, which counts each use of a gone window or
 * control in `invalidUses`. Posted tasks and first-activation events wait in `waiting_` until
 * `deliverWaitingEvents` runs them, which the message loop, pumping and timer ticks all do.
 */
#include "tests/support/FakeUiToolkit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "text/Gbk.h"

namespace k3::test {
namespace {

// Clears a flag however the scope is left: handlers may end the program by throwing.
class FlagScope {
 public:
  // Sets the flag for the life of the scope; `pumpPendingEvents` uses it to keep a nested pump
  // from running `duringPump` again.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// --- windows

WindowId FakeUiToolkit::loadWindow(const WindowDesign& design, WindowHandlers& handlers) {
  // Pre-incrementing the counter means a destroyed window's id is never handed out again, so stale
  // ids keep failing `liveWindow`.
  const WindowId id = ++lastWindow_;
  FakeWindow& window = windows_[id];
  window.id = id;
  window.design = design;
  window.handlers = &handlers;
  window.caption = design.caption;
  window.rect = Rect{design.left, design.top, design.width, design.height};
  // The dpi is fixed once, at load, from the display settings and the design size; every
  // pixel-returning method scales by it.
  window.dpi = fittingDpi(display.dpi, design.width, design.height, display.frameWidth, display.frameHeight,
                          display.workWidth, display.workHeight);
  // Control `i` gets id `i + 1`, so ids are 1-based positions in `controls`, which is what `find`
  // relies on.
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    FakeControl control;
    control.design = design.controls[i];
    control.ref = ControlRef{id, static_cast<ControlId>(i + 1)};
    control.text = control.design.text;
    control.bounds = Rect{control.design.left, control.design.top, control.design.width, control.design.height};
    control.visible = control.design.visible;
    window.controls.push_back(std::move(control));
  }
  // `created` may destroy the window it was given, so the id is returned only if the window still
  // exists, and 0 otherwise.
  handlers.created(id);
  return windowExists(id) ? id : 0;
}

bool FakeUiToolkit::windowExists(WindowId window) const { return liveWindow(window) != nullptr; }

// The window stays live while `destroyed` runs, so the handler can still read its controls; only
// afterwards is it marked gone.
void FakeUiToolkit::destroyWindow(WindowId id) {
  FakeWindow* window = liveWindow(id);
  if (!window) return;
  // Gone once the handler has run, even when it ends the program by throwing.
  struct Gone {
    FakeWindow* window;
    ~Gone() { window->exists = false; }
  } gone{window};
  window->handlers->destroyed(id);
}

void FakeUiToolkit::setWindowVisible(WindowId id, bool visible) {
  if (FakeWindow* window = liveWindow(id)) window->visible = visible;
}

bool FakeUiToolkit::windowVisible(WindowId id) const {
  const FakeWindow* window = liveWindow(id);
  return window && window->visible;
}

// Every call counts as an activation, but `firstActivated` is queued only the first time. It runs
// at the next delivery of waiting events, and only if the window still exists then.
void FakeUiToolkit::activateWindow(WindowId id) {
  FakeWindow* window = liveWindow(id);
  if (!window) return;
  window->visible = true;
  window->minimized = false;
  ++window->activations;
  if (window->everActivated) return;
  window->everActivated = true;
  waiting_.push_back([this, id] {
    if (FakeWindow* stillThere = liveWindow(id)) stillThere->handlers->firstActivated(id);
  });
}

void FakeUiToolkit::minimizeWindow(WindowId id) {
  if (FakeWindow* window = liveWindow(id)) window->minimized = true;
}

void FakeUiToolkit::setWindowCaption(WindowId id, const std::string& caption) {
  if (FakeWindow* window = liveWindow(id)) window->caption = caption;
}

// Converts the control's design-unit bounds to pixels at the window's dpi; an empty rect when
// either the control or the window is gone.
Rect FakeUiToolkit::pixelBounds(ControlRef ref) const {
  const FakeControl* control = live(ref);
  const FakeWindow* window = liveWindow(ref.window);
  return control && window ? scaleRect(control->bounds, window->dpi) : Rect{};
}

// The client area is the window's width and height at origin 0,0, scaled like control bounds.
Rect FakeUiToolkit::pixelClientRect(WindowId id) const {
  const FakeWindow* window = liveWindow(id);
  return window ? scaleRect(Rect{0, 0, window->rect.width, window->rect.height}, window->dpi) : Rect{};
}

Rect FakeUiToolkit::windowRect(WindowId id) const {
  const FakeWindow* window = liveWindow(id);
  return window ? window->rect : Rect{};
}

// --- controls

ControlRef FakeUiToolkit::control(WindowId id, const std::string& name) const {
  const FakeWindow* window = liveWindow(id);
  if (!window) return {};
  // `indexOf` gives 0 for an unknown name; that counts as an invalid use and yields a null ref,
  // which later calls count again.
  const int index = window->design.indexOf(name);
  if (index == 0) ++invalidUses;
  return index == 0 ? ControlRef{} : ControlRef{id, index};
}

std::string FakeUiToolkit::controlName(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->design.name : std::string();
}

std::string FakeUiToolkit::text(ControlRef ref) const {
  const FakeControl* control = live(ref);
  if (!control) return {};
  // A combo box reports its selected item while the index is in range. With items {"a","b"}, index
  // 1 gives "b"; with -1 it falls back to the stored text.
  if (control->design.kind == ControlKind::ComboBox) {
    const auto& items = control->design.items;
    return control->comboItem >= 0 && control->comboItem < static_cast<int>(items.size()) ? items[control->comboItem]
                                                                                          : control->text;
  }
  return control->text;
}

void FakeUiToolkit::setText(ControlRef ref, const std::string& text) {
  if (FakeControl* control = live(ref)) control->text = text;
}

Rect FakeUiToolkit::bounds(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->bounds : Rect{};
}

void FakeUiToolkit::setBounds(ControlRef ref, const Rect& bounds) {
  if (FakeControl* control = live(ref)) control->bounds = bounds;
}

bool FakeUiToolkit::visible(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control && control->visible;
}

void FakeUiToolkit::setVisible(ControlRef ref, bool visible) {
  if (FakeControl* control = live(ref)) control->visible = visible;
}

void FakeUiToolkit::setEnabled(ControlRef ref, bool enabled) {
  if (FakeControl* control = live(ref)) control->enabled = enabled;
}

std::string FakeUiToolkit::tag(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->tag : std::string();
}

void FakeUiToolkit::setTag(ControlRef ref, const std::string& tag) {
  if (FakeControl* control = live(ref)) control->tag = tag;
}

void FakeUiToolkit::setBackgroundColour(ControlRef ref, int red, int green, int blue) {
  if (FakeControl* control = live(ref)) control->background = std::vector<int>{red, green, blue};
}

// The copy is appended with the next id. `copiedFrom` always names the first template, even when
// copying a copy, so `copiesOf` finds copies of copies. A copy starts with no tag.
ControlRef FakeUiToolkit::copyControl(ControlRef templateRef) {
  const FakeControl* original = live(templateRef);
  if (!original) return {};
  FakeWindow& window = windows_.at(templateRef.window);
  FakeControl copy = *original;
  copy.ref = ControlRef{templateRef.window, static_cast<ControlId>(window.controls.size() + 1)};
  copy.copiedFrom = original->copiedFrom.isNull() ? templateRef : original->copiedFrom;
  copy.tag.clear();
  window.controls.push_back(std::move(copy));
  return window.controls.back().ref;
}

// Marking the control destroyed, instead of erasing it, keeps later controls' ids equal to their
// positions; later uses of it count as invalid.
void FakeUiToolkit::destroyControl(ControlRef ref) {
  FakeControl* control = live(ref);
  if (!control) return;
  if (control->copiedFrom.isNull()) {
    ++invalidUses;  // only copies may be destroyed
    return;
  }
  control->destroyed = true;
}

bool FakeUiToolkit::checked(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control && control->checked;
}

void FakeUiToolkit::setChecked(ControlRef ref, bool checked) {
  if (FakeControl* control = live(ref)) control->checked = checked;
}

// A negative maximum becomes 0 and the position is pulled down without a `scrolled` event. For
// example, maximum 10 at position 8, then maximum 5, leaves the position at 5.
void FakeUiToolkit::setScrollMaximum(ControlRef ref, int maximum) {
  FakeControl* control = live(ref);
  if (!control) return;
  control->scrollMaximum = std::max(maximum, 0);
  control->scrollPosition = std::min(control->scrollPosition, control->scrollMaximum);
}

int FakeUiToolkit::scrollPosition(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->scrollPosition : 0;
}

// `scrolled` fires only when the clamped value differs. With maximum 5, asking for 9 moves to 5,
// and asking for 9 again does nothing.
void FakeUiToolkit::setScrollPosition(ControlRef ref, int position) {
  FakeControl* control = live(ref);
  if (!control) return;
  const int clamped = std::clamp(position, 0, control->scrollMaximum);
  if (clamped == control->scrollPosition) return;
  control->scrollPosition = clamped;
  windows_.at(ref.window).handlers->scrolled(ref);
}

void FakeUiToolkit::selectComboItem(ControlRef ref, int index) {
  FakeControl* control = live(ref);
  if (!control) return;
  // An index outside the item list clears the selection to -1.
  control->comboItem = index >= 0 && index < static_cast<int>(control->design.items.size()) ? index : -1;
}

int FakeUiToolkit::selectedComboItem(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->comboItem : -1;
}

void FakeUiToolkit::moveCaretToEnd(ControlRef ref) {
  if (FakeControl* control = live(ref)) ++control->caretMovesToEnd;
}

// Only progress bars take a value; it is clamped to 0..`kProgressWhole`.
void FakeUiToolkit::setProgress(ControlRef ref, int thousandths) {
  FakeControl* control = live(ref);
  if (control && control->design.kind == ControlKind::ProgressBar)
    control->progress = std::clamp(thousandths, 0, kProgressWhole);
}

// Rows are 1-based and `row` is clamped to 1..count+1. With 2 rows, row 7 becomes 3 and appends,
// and row 0 becomes 1 and inserts at the top.
void FakeUiToolkit::insertListRow(ControlRef ref, int row, const std::vector<std::string>& cells) {
  FakeControl* control = live(ref);
  if (!control) return;
  const int at = std::clamp(row, 1, static_cast<int>(control->rows.size()) + 1);
  control->rows.insert(control->rows.begin() + (at - 1), cells);
}

void FakeUiToolkit::clearListRows(ControlRef ref) {
  if (FakeControl* control = live(ref)) control->rows.clear();
}

int FakeUiToolkit::listRowCount(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? static_cast<int>(control->rows.size()) : 0;
}

// Rows and columns are 1-based; anything outside the stored cells gives an empty string.
std::string FakeUiToolkit::listCell(ControlRef ref, int row, int column) const {
  const FakeControl* control = live(ref);
  if (!control || row < 1 || row > static_cast<int>(control->rows.size())) return {};
  const auto& cells = control->rows[row - 1];
  return column >= 1 && column <= static_cast<int>(cells.size()) ? cells[column - 1] : std::string();
}

// The GBK item texts read and write the UTF-16 ones, as the real list's ANSI texts do.
int FakeUiToolkit::addCheckItem(ControlRef ref, const std::string& text, std::int64_t value) {
  return addCheckItem16(ref, gbkToUtf16(text), value);
}

// Returns the new item's 1-based index, or 0 when the control is gone; new items start unticked.
int FakeUiToolkit::addCheckItem16(ControlRef ref, const std::u16string& text, std::int64_t value) {
  FakeControl* control = live(ref);
  if (!control) return 0;
  control->checkItems.push_back({text, value, false});
  return static_cast<int>(control->checkItems.size());
}

// Keeps the current item on the same entry after removal. With items 1..4 and current 3, removing
// 2 makes current 2; removing 3 clears it to 0.
void FakeUiToolkit::removeCheckItem(ControlRef ref, int index) {
  FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return;
  control->checkItems.erase(control->checkItems.begin() + (index - 1));
  if (control->currentCheckItem == index) control->currentCheckItem = 0;
  if (control->currentCheckItem > index) --control->currentCheckItem;
}

int FakeUiToolkit::checkItemCount(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? static_cast<int>(control->checkItems.size()) : 0;
}

std::string FakeUiToolkit::checkItemText(ControlRef ref, int index) const {
  return utf16ToGbk(checkItemText16(ref, index));
}

std::u16string FakeUiToolkit::checkItemText16(ControlRef ref, int index) const {
  const FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return {};
  return control->checkItems[index - 1].text;
}

void FakeUiToolkit::setCheckItemText(ControlRef ref, int index, const std::string& text) {
  setCheckItemText16(ref, index, gbkToUtf16(text));
}

void FakeUiToolkit::setCheckItemText16(ControlRef ref, int index, const std::u16string& text) {
  FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return;
  control->checkItems[index - 1].text = text;
}

std::int64_t FakeUiToolkit::checkItemValue(ControlRef ref, int index) const {
  const FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return 0;
  return control->checkItems[index - 1].value;
}

bool FakeUiToolkit::checkItemTicked(ControlRef ref, int index) const {
  const FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return false;
  return control->checkItems[index - 1].ticked;
}

void FakeUiToolkit::setCheckItemTicked(ControlRef ref, int index, bool ticked) {
  FakeControl* control = live(ref);
  if (!control || index < 1 || index > static_cast<int>(control->checkItems.size())) return;
  control->checkItems[index - 1].ticked = ticked;
}

int FakeUiToolkit::currentCheckItem(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->currentCheckItem : 0;
}

// A balloon is recorded only for a live tip control, with the screen point it was asked for.
void FakeUiToolkit::showBalloon(ControlRef tip, const std::string& text, int screenX, int screenY) {
  if (live(tip)) balloons.push_back({tip, text, screenX, screenY});
}

// A negative period is stored as 0, which `tick` and `tickTimers` treat as a stopped timer.
void FakeUiToolkit::setTimerPeriod(ControlRef ref, int milliseconds) {
  if (FakeControl* control = live(ref)) control->timerPeriod = std::max(milliseconds, 0);
}

int FakeUiToolkit::timerPeriod(ControlRef ref) const {
  const FakeControl* control = live(ref);
  return control ? control->timerPeriod : 0;
}

void FakeUiToolkit::navigate(ControlRef ref, const std::string& url) {
  FakeControl* control = live(ref);
  if (!control) return;
  // Every request is recorded, even one the handler then refuses; `url` changes only when
  // `navigating` allows it.
  control->navigations.push_back(url);
  // A navigation the program starts raises the same event as a link in the page.
  if (windows_.at(ref.window).handlers->navigating(ref, url)) control->url = url;
}

// Runs one pass rather than a real loop: events already waiting, then the test's `duringLoop`,
// then whatever that posted.
void FakeUiToolkit::runMessageLoop() {
  ++loopsRun;
  deliverWaitingEvents();
  if (duringLoop) duringLoop();
  deliverWaitingEvents();
}

// `duringPump` runs only in the outermost pump; a pump started from inside it just delivers
// waiting events.
void FakeUiToolkit::pumpPendingEvents() {
  ++pumps;
  deliverWaitingEvents();
  if (!duringPump || pumping_) return;
  FlagScope scope(pumping_);
  duringPump();
}

void FakeUiToolkit::postToUiThread(std::function<void()> task) {
  ++tasksPosted;
  waiting_.push_back(std::move(task));
}

// Loops until the queue is empty, so events posted by running events are delivered in the same
// call, in order. Each event is taken off before it runs, so it may post more.
void FakeUiToolkit::deliverWaitingEvents() {
  while (!waiting_.empty()) {
    const std::function<void()> event = std::move(waiting_.front());
    waiting_.pop_front();
    event();
  }
}

// Clearing drops the drawn lines and counts the clear for tests.
void FakeUiToolkit::clearCanvas(ControlRef ref) {
  if (FakeControl* control = live(ref)) {
    control->drawnLines.clear();
    ++control->canvasClears;
  }
}

// Lines are appended to what was drawn since the last clear; only the latest line height is kept.
void FakeUiToolkit::drawCanvasLines(ControlRef ref, const std::vector<std::string>& lines, int lineHeight) {
  FakeControl* control = live(ref);
  if (!control) return;
  control->drawnLines.insert(control->drawnLines.end(), lines.begin(), lines.end());
  control->drawnLineHeight = lineHeight;
}

std::vector<std::uint8_t> FakeUiToolkit::canvasPicture(ControlRef ref) const {
  const FakeControl* control = live(ref);
  if (!control) return {};
  std::string picture =
      "picture " + std::to_string(control->bounds.width) + "x" + std::to_string(control->bounds.height);
  for (const std::string& line : control->drawnLines) picture += "\n" + line;
  return {picture.begin(), picture.end()};
}

// --- what the test reads

WindowId FakeUiToolkit::windowNamed(const std::string& designName) const {
  // Scans from the highest id, so the most recently loaded live window with that design name wins;
  // 0 when there is none.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (it->second.exists && it->second.design.name == designName) return it->first;
  }
  return 0;
}

// Unlike `windowNamed`, includes destroyed windows, in id order.
std::vector<WindowId> FakeUiToolkit::windowsNamed(const std::string& designName) const {
  std::vector<WindowId> ids;
  for (const auto& [id, window] : windows_) {
    if (window.design.name == designName) ids.push_back(id);
  }
  return ids;
}

// An unknown id records a test failure and returns one shared blank window, so the test can go on.
// Destroyed windows are still returned.
FakeWindow& FakeUiToolkit::window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) {
    ADD_FAILURE() << "no window " << id;
    static FakeWindow none;
    return none;
  }
  return found->second;
}

// Unlike `live`, ignores whether the window or control is gone and counts nothing, so tests can
// inspect them after destruction.
FakeControl* FakeUiToolkit::find(ControlRef ref) {
  const auto found = windows_.find(ref.window);
  if (found == windows_.end() || ref.control < 1 ||
      ref.control > static_cast<ControlId>(found->second.controls.size())) {
    return nullptr;
  }
  return &found->second.controls[ref.control - 1];
}

const FakeControl* FakeUiToolkit::find(ControlRef ref) const { return const_cast<FakeUiToolkit*>(this)->find(ref); }

// Like `window`: a missing control fails the test and returns a shared blank control.
FakeControl& FakeUiToolkit::at(ControlRef ref) {
  if (FakeControl* control = find(ref)) return *control;
  ADD_FAILURE() << "no control " << ref.window << "/" << ref.control;
  static FakeControl none;
  return none;
}

// Destroyed copies are left out. Because copies of copies record the first template, this lists
// them all under it.
std::vector<ControlRef> FakeUiToolkit::copiesOf(ControlRef templateRef) const {
  std::vector<ControlRef> copies;
  const auto found = windows_.find(templateRef.window);
  if (found == windows_.end()) return copies;
  for (const FakeControl& control : found->second.controls) {
    if (control.copiedFrom == templateRef && !control.destroyed) copies.push_back(control.ref);
  }
  return copies;
}

std::vector<std::vector<std::string>> FakeUiToolkit::listRows(ControlRef ref) const {
  const FakeControl* control = find(ref);
  return control ? control->rows : std::vector<std::vector<std::string>>{};
}

// --- what the user does

bool FakeUiToolkit::click(ControlRef ref) {
  // Acting needs a control that is live, visible and enabled. A toggle button flips before
  // `clicked` runs, so the handler sees the new state.
  FakeControl* control = live(ref);
  if (!usable(control)) return false;
  if (control->design.kind == ControlKind::ToggleButton) control->checked = !control->checked;
  windows_.at(ref.window).handlers->clicked(ref);
  return true;
}

// Each window in `path` is hovered in turn and what `pickHovering` returns is kept in `outlined`;
// the last one is picked. It stops with false if a handler destroys the picker's window.
bool FakeUiToolkit::dragPicker(ControlRef ref, const std::vector<std::int64_t>& path) {
  FakeControl* control = live(ref);
  if (!usable(control) || control->design.kind != ControlKind::WindowPicker || path.empty()) return false;
  outlined.clear();
  for (const std::int64_t window : path) {
    if (!liveWindow(ref.window)) return false;
    outlined.push_back(windows_.at(ref.window).handlers->pickHovering(ref, window));
  }
  if (!liveWindow(ref.window)) return false;
  windows_.at(ref.window).handlers->windowPicked(ref, path.back());
  return true;
}

std::optional<std::uint32_t> FakeUiToolkit::typeChar(ControlRef ref, std::uint32_t character) {
  FakeControl* control = live(ref);
  if (!usable(control)) return std::nullopt;
  // A handler returning false swallows the character; the control is looked up again since the
  // handler may have destroyed it.
  if (!windows_.at(ref.window).handlers->charTyped(ref, character)) return std::nullopt;
  FakeControl* stillThere = live(ref);
  // Number boxes refuse printable non-digits and any printable character once full. With limit 3
  // and text "123", '4' is refused but backspace (0x08) passes.
  if (stillThere && stillThere->design.kind == ControlKind::NumberBox) {
    const int limit = stillThere->design.limit;
    const bool full = limit > 0 && static_cast<int>(stillThere->text.size()) >= limit;
    // Control characters (backspace) still edit it.
    const bool digit = character >= '0' && character <= '9';
    if (character >= 0x20 && (!digit || full)) return std::nullopt;
  }
  // Control characters edit nothing here; printable ones are typed at the end.
  if (stillThere && character >= 0x20 && character < 0x80) stillThere->text += static_cast<char>(character);
  return character;
}

// The steps go to the handler as given; the fake keeps no wheel state.
bool FakeUiToolkit::wheel(ControlRef ref, int steps) {
  if (!usable(live(ref))) return false;
  windows_.at(ref.window).handlers->wheel(ref, steps);
  return true;
}

// Unlike `setScrollPosition`, `scrolled` fires even when the position does not change, as a user's
// drag does.
bool FakeUiToolkit::dragScrollBar(ControlRef ref, int position) {
  FakeControl* control = live(ref);
  if (!usable(control) || control->design.kind != ControlKind::VScrollBar) return false;
  control->scrollPosition = std::clamp(position, 0, control->scrollMaximum);
  windows_.at(ref.window).handlers->scrolled(ref);
  return true;
}

// Ticks only a live control with a positive period, then delivers waiting events, so work the
// handler posts runs before this returns.
bool FakeUiToolkit::tick(ControlRef ref) {
  const FakeControl* control = live(ref);
  if (!control || control->timerPeriod <= 0) return false;
  windows_.at(ref.window).handlers->ticked(ref);
  deliverWaitingEvents();
  return true;
}

// Running timers are gathered before any tick, so controls created during this round wait for the
// next. `tick` rechecks the period, so a stopped timer is skipped.
void FakeUiToolkit::tickTimers(int times) {
  for (int i = 0; i < times; ++i) {
    std::vector<ControlRef> running;
    for (const auto& [id, window] : windows_) {
      if (!window.exists) continue;
      for (const FakeControl& control : window.controls) {
        if (control.design.kind == ControlKind::Timer && control.timerPeriod > 0 && !control.destroyed) {
          running.push_back(control.ref);
        }
      }
    }
    for (const ControlRef& timer : running) tick(timer);  // a tick may stop a later timer
  }
}

// The handler can veto the close; otherwise the window is destroyed as by `destroyWindow`.
bool FakeUiToolkit::requestClose(WindowId id) {
  FakeWindow* window = liveWindow(id);
  if (!window) return false;
  if (!window->handlers->closeRequested(id)) return false;
  destroyWindow(id);
  return true;
}

// The handler can refuse the link. `url` changes only if the control survived the handler.
bool FakeUiToolkit::followLink(ControlRef ref, const std::string& url) {
  FakeControl* control = live(ref);
  if (!usable(control)) return false;
  if (!windows_.at(ref.window).handlers->navigating(ref, url)) return false;
  if (FakeControl* stillThere = live(ref)) stillThere->url = url;
  return true;
}

// The index is stored as given, with no range check.
void FakeUiToolkit::selectCheckItem(ControlRef ref, int index) {
  if (FakeControl* control = live(ref)) control->currentCheckItem = index;
}

// --- lookups

const FakeWindow* FakeUiToolkit::liveWindow(WindowId id) const {
  const auto found = windows_.find(id);
  return found != windows_.end() && found->second.exists ? &found->second : nullptr;
}

FakeWindow* FakeUiToolkit::liveWindow(WindowId id) {
  const auto found = windows_.find(id);
  return found != windows_.end() && found->second.exists ? &found->second : nullptr;
}

// Any ref to a gone window, an id past the controls, or a destroyed control counts as an invalid
// use, so a test can check that the program never touched stale controls.
FakeControl* FakeUiToolkit::live(ControlRef ref) {
  FakeControl* control = liveWindow(ref.window) ? find(ref) : nullptr;
  if (!control || control->destroyed) {
    ++invalidUses;
    return nullptr;
  }
  return control;
}

const FakeControl* FakeUiToolkit::live(ControlRef ref) const { return const_cast<FakeUiToolkit*>(this)->live(ref); }

// A user can act on a control only when it exists, is visible and is enabled; null counts as
// unusable.
bool FakeUiToolkit::usable(const FakeControl* control) const { return control && control->visible && control->enabled; }

}  // namespace k3::test
