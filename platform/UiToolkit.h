#pragma once
// The window system: windows built from their designs, their controls, the events they
// raise, timers, and the message loop.  Texts are GBK; every window is non-modal and runs
// on the one GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ControlRef.h"
#include "platform/WindowDesign.h"

namespace k3 {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// What a window does with its events.  A copy of a template control raises the template's
// events with the copy's ControlRef; `UiToolkit::controlName` of a copy is the template's
// name, so handlers dispatch on the name and act on the control that raised the event.
class WindowHandlers {
 public:
  virtual ~WindowHandlers() = default;
  virtual void created(WindowId) {}          // while loadWindow runs, controls in place
  virtual void firstActivated(WindowId) {}   // the first time the window becomes active
  virtual bool closeRequested(WindowId) { return true; }  // the user closes it; false keeps it
  virtual void destroyed(WindowId) {}        // the window is going; its controls still answer
  virtual void clicked(ControlRef) {}        // buttons: a toggle button has toggled already
  virtual void wheel(ControlRef, int) {}     // wheel steps over the control, positive away from the user
  virtual void scrolled(ControlRef) {}       // a scroll bar's position changed by the user
  // A character typed into an edit box; false discards it, or the handler may replace it.
  virtual bool charTyped(ControlRef, std::uint32_t& /*character*/) { return true; }
  // The web view is about to go to `url` (GBK); false cancels.
  virtual bool navigating(ControlRef, const std::string& /*url*/) { return true; }
  virtual void ticked(ControlRef) {}         // a timer's period elapsed

  // A window picker is dragged over the desktop: `window` is the window under the mouse as the
  // system names it (a control inside another window too; 0 for none).  Returns the window to
  // outline while the mouse stays there; 0 for none.
  virtual std::int64_t pickHovering(ControlRef, std::int64_t /*window*/) { return 0; }
  // The window picker was released over `window`, named as for pickHovering.
  virtual void windowPicked(ControlRef, std::int64_t /*window*/) {}
};

class UiToolkit {
 public:
  virtual ~UiToolkit() = default;

  // --- windows
  // Builds the window and its controls hidden or shown as the design says; the `created`
  // handler runs before this returns.  The handlers must outlive the window.  0 on failure.
  virtual WindowId loadWindow(const WindowDesign& design, WindowHandlers& handlers) = 0;
  virtual bool windowExists(WindowId window) const = 0;
  // Destroys the window from the program (no close request): `destroyed` runs.
  virtual void destroyWindow(WindowId window) = 0;
  virtual void setWindowVisible(WindowId window, bool visible) = 0;
  virtual bool windowVisible(WindowId window) const = 0;
  virtual void activateWindow(WindowId window) = 0;  // shows it, brings it to the front
  virtual void minimizeWindow(WindowId window) = 0;
  virtual void setWindowCaption(WindowId window, const std::string& caption) = 0;
  virtual Rect windowRect(WindowId window) const = 0;  // screen pixels

  // --- controls of every kind
  // The control of the design with that name, or a null ref.
  virtual ControlRef control(WindowId window, const std::string& name) const = 0;
  // The design name (a copy answers its template's name); "" for an unknown ref.
  virtual std::string controlName(ControlRef control) const = 0;
  virtual std::string text(ControlRef control) const = 0;  // caption, edit or combo text
  virtual void setText(ControlRef control, const std::string& text) = 0;
  virtual Rect bounds(ControlRef control) const = 0;       // relative to the parent
  virtual void setBounds(ControlRef control, const Rect& bounds) = 0;
  virtual bool visible(ControlRef control) const = 0;
  virtual void setVisible(ControlRef control, bool visible) = 0;
  virtual void setEnabled(ControlRef control, bool enabled) = 0;
  virtual std::string tag(ControlRef control) const = 0;   // free text kept with the control
  virtual void setTag(ControlRef control, const std::string& tag) = 0;
  virtual void setBackgroundColour(ControlRef control, int red, int green, int blue) = 0;
  // A copy of a template control: same parent, kind, size, look and events.  Null on failure.
  virtual ControlRef copyControl(ControlRef templateControl) = 0;
  virtual void destroyControl(ControlRef copy) = 0;  // copies only

  // --- toggle buttons
  virtual bool checked(ControlRef toggle) const = 0;
  virtual void setChecked(ControlRef toggle, bool checked) = 0;

  // --- scroll bar: positions from 0 to the maximum
  virtual void setScrollMaximum(ControlRef bar, int maximum) = 0;
  virtual int scrollPosition(ControlRef bar) const = 0;
  virtual void setScrollPosition(ControlRef bar, int position) = 0;  // clamped; raises `scrolled`

  // --- combo box: items counted from 0, -1 for none
  virtual void selectComboItem(ControlRef combo, int index) = 0;
  virtual int selectedComboItem(ControlRef combo) const = 0;

  // --- edit box and number box
  virtual void moveCaretToEnd(ControlRef edit) = 0;  // and scroll so the last lines show

  // --- progress bar: thousandths of the whole, clamped to 0 to kProgressWhole
  virtual void setProgress(ControlRef bar, int thousandths) = 0;

  // --- list view: rows counted from 1
  virtual void insertListRow(ControlRef list, int row, const std::vector<std::string>& cells) = 0;
  virtual void clearListRows(ControlRef list) = 0;
  virtual int listRowCount(ControlRef list) const = 0;
  virtual std::string listCell(ControlRef list, int row, int column) const = 0;

  // --- check list: items counted from 1
  virtual int addCheckItem(ControlRef list, const std::string& text, std::int64_t value) = 0;  // its index
  virtual void removeCheckItem(ControlRef list, int index) = 0;
  virtual int checkItemCount(ControlRef list) const = 0;
  virtual std::string checkItemText(ControlRef list, int index) const = 0;
  virtual void setCheckItemText(ControlRef list, int index, const std::string& text) = 0;
  virtual std::int64_t checkItemValue(ControlRef list, int index) const = 0;
  virtual bool checkItemTicked(ControlRef list, int index) const = 0;
  virtual void setCheckItemTicked(ControlRef list, int index, bool ticked) = 0;
  virtual int currentCheckItem(ControlRef list) const = 0;  // the selected item, 0 for none
  // The same in UTF-16, for texts GBK cannot hold (other programs' window titles).
  virtual int addCheckItem16(ControlRef list, const std::u16string& text, std::int64_t value) = 0;
  virtual std::u16string checkItemText16(ControlRef list, int index) const = 0;
  virtual void setCheckItemText16(ControlRef list, int index, const std::u16string& text) = 0;

  // --- balloon tip at a screen point
  virtual void showBalloon(ControlRef tip, const std::string& text, int screenX, int screenY) = 0;

  // --- timers: period in milliseconds, 0 stops
  virtual void setTimerPeriod(ControlRef timer, int milliseconds) = 0;
  virtual int timerPeriod(ControlRef timer) const = 0;

  // --- web view
  virtual void navigate(ControlRef view, const std::string& url) = 0;

  // --- the loop
  // Dispatches events until the program ends or no window is left.
  virtual void runMessageLoop() = 0;
  // Lets the events already waiting run, then returns.
  virtual void pumpPendingEvents() = 0;
  // Runs `task` on the GUI thread from its message loop, after the events already waiting;
  // callable from any thread.  A task posted after the last window has gone may never run.
  virtual void postToUiThread(std::function<void()> task) = 0;

  // --- canvas drawing: what is drawn stays until cleared, is repainted with the canvas and
  // is part of its picture, whether or not the canvas can be seen
  virtual void clearCanvas(ControlRef canvas) = 0;
  // Writes the lines one below the other, `lineHeight` pixels apart, under what was written
  // since the last clear (the first at the top), in the canvas's font and a colour that shows
  // on its background.
  virtual void drawCanvasLines(ControlRef canvas, const std::vector<std::string>& lines, int lineHeight) = 0;
  // The whole canvas at its current size as drawn, as a BMP file; empty when it cannot be taken.
  virtual std::vector<std::uint8_t> canvasPicture(ControlRef canvas) const = 0;
};

}  // namespace k3
