// Properties of controls of every kind, and the operations of buttons, the scroll bar, the
// combo box, the edit and number boxes, progress bars, balloon tips and timers.
#include <windows.h>
// The common controls need the Windows types first.
#include <commctrl.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

// Timers have no window, and a balloon tip's window is a popup rather than a placed child. Only
// controls that pass this check get placement, enabling and colour changes.
bool hasOwnWindow(const Win32Control& control) {
  return control.hwnd && control.design.kind != ControlKind::BalloonTip;
}

// Returns the text of the selected item, or an empty string when nothing is selected or a call
// fails. The buffer holds length + 1 characters for the terminator, and the resize to the copied
// count removes it again.
std::string comboText(HWND combo) {
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  const auto length = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
  return fromWide(text);
}

}  // namespace

ControlRef Win32UiToolkit::control(WindowId window, const std::string& name) const {
  const Win32Window* record = liveWindow(window);
  if (!record) return {};
  const int index = record->design.indexOf(name);
  // An index of 0 counts as no control. The index must also still be in the window's control map,
  // which excludes destroyed copies.
  return index != 0 && record->controls.contains(index) ? ControlRef{window, index} : ControlRef{};
}

std::string Win32UiToolkit::controlName(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  return record ? record->design.name : std::string();
}

std::string Win32UiToolkit::text(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  if (!record) return {};
  // A timer has no text, a balloon returns the text it last showed, and a combo box returns its
  // selected item.
  switch (record->design.kind) {
    case ControlKind::Timer:
      return {};
    case ControlKind::BalloonTip:
      return record->balloonText;
    case ControlKind::ComboBox:
      return comboText(record->hwnd);
    default:
      return record->hwnd ? fromWide(windowTextOf(record->hwnd)) : std::string();
  }
}

void Win32UiToolkit::setText(ControlRef control, const std::string& text) {
  Win32Control* record = liveControl(control);
  // A web view's text is the address it shows: navigate changes it.
  if (!record || !hasOwnWindow(*record) || record->design.kind == ControlKind::WebView) return;
  DispatchScope scope(*this);
  const std::wstring wide = toWide(text);
  if (record->design.kind == ControlKind::ComboBox) {
    // A drop-down list shows only its items: the text selects the item that has it.
    const auto index = ::SendMessageW(record->hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(wide.c_str()));
    ::SendMessageW(record->hwnd, CB_SETCURSEL, index == CB_ERR ? static_cast<WPARAM>(-1) : index, 0);
    return;
  }
  if (!::SetWindowTextW(record->hwnd, wide.c_str())) logLastError(L"SetWindowTextW");
  // Labels over the background repaint it under the new text.
  ::InvalidateRect(record->hwnd, nullptr, TRUE);
}

Rect Win32UiToolkit::bounds(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  if (!record) return {};
  // With no window of its own, a control reports its stored design place. Otherwise the real
  // window position is mapped into its parent's client coordinates and unscaled to design pixels
  // at the window's DPI.
  if (!hasOwnWindow(*record)) {
    const ControlDesign& design = record->design;
    return Rect{design.left, design.top, design.width, design.height};
  }
  RECT place;
  ::GetWindowRect(record->hwnd, &place);
  ::MapWindowPoints(nullptr, ::GetParent(record->hwnd), reinterpret_cast<POINT*>(&place), 2);
  const Win32Window* window = liveWindow(control.window);
  return unscaleRect(Rect{place.left, place.top, place.right - place.left, place.bottom - place.top},
                     window ? window->dpi : kDesignDpi);
}

void Win32UiToolkit::setBounds(ControlRef control, const Rect& bounds) {
  Win32Control* record = liveControl(control);
  if (!record) return;
  ControlDesign& design = record->design;
  design.left = bounds.left;
  design.top = bounds.top;
  // The design is updated even for controls with no window of their own, so bounds reports the new
  // place for them too. Negative sizes are stored as 0.
  design.width = std::max(bounds.width, 0);
  design.height = std::max(bounds.height, 0);
  const Win32Window* window = liveWindow(control.window);
  if (!hasOwnWindow(*record) || !window) return;
  DispatchScope scope(*this);
  placeControl(*window, *record);
}

void Win32UiToolkit::placeControl(const Win32Window& window, Win32Control& record) {
  const ControlDesign scaled = scaleControl(record.design, window.dpi);
  int height = scaled.height;
  // For a combo box, the window height also has to hold the drop-down list, so it grows with the
  // number of items.
  if (scaled.kind == ControlKind::ComboBox) {
    height = comboWindowHeight(height, static_cast<int>(::SendMessageW(record.hwnd, CB_GETCOUNT, 0, 0)), window.dpi);
  }
  if (!::SetWindowPos(record.hwnd, nullptr, scaled.left, scaled.top, scaled.width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE)) {
    logLastError(L"SetWindowPos");
  }
}

bool Win32UiToolkit::visible(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  if (!record) return false;
  // A balloon's visibility is its popup's real state; a timer's is only the stored flag.
  if (record->design.kind == ControlKind::BalloonTip) return record->hwnd && ::IsWindowVisible(record->hwnd);
  if (!record->hwnd) return record->timerVisible;
  // The control's own flag: a control of a hidden window is still a visible control.
  return (::GetWindowLongPtrW(record->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32UiToolkit::setVisible(ControlRef control, bool visible) {
  Win32Control* record = liveControl(control);
  if (!record) return;
  DispatchScope scope(*this);
  // A balloon can only be hidden here, because showing one needs the text and the point that
  // showBalloon takes. SW_SHOWNA shows other controls without activating them.
  if (record->design.kind == ControlKind::BalloonTip) {
    const Win32Window* window = liveWindow(control.window);
    if (!visible && record->hwnd && window) hideBalloonTip(record->hwnd, window->hwnd);
  } else if (record->hwnd) {
    ::ShowWindow(record->hwnd, visible ? SW_SHOWNA : SW_HIDE);
  } else {
    record->timerVisible = visible;
  }
}

void Win32UiToolkit::setEnabled(ControlRef control, bool enabled) {
  Win32Control* record = liveControl(control);
  if (!record || !hasOwnWindow(*record)) return;
  DispatchScope scope(*this);
  ::EnableWindow(record->hwnd, enabled);
}

std::string Win32UiToolkit::tag(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  return record ? record->tag : std::string();
}

void Win32UiToolkit::setTag(ControlRef control, const std::string& tag) {
  if (Win32Control* record = liveControl(control)) record->tag = tag;
}

void Win32UiToolkit::setBackgroundColour(ControlRef control, int red, int green, int blue) {
  Win32Control* record = liveControl(control);
  if (!record || !hasOwnWindow(*record)) return;
  // Each channel is clamped first: (300, -5, 128) becomes (255, 0, 128).
  const COLORREF colour = RGB(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
  switch (record->design.kind) {
    case ControlKind::Canvas:
      setCanvasColour(record->hwnd, colour);
      return;
    case ControlKind::ListView:
    case ControlKind::CheckList:
      ::SendMessageW(record->hwnd, LVM_SETBKCOLOR, 0, colour);
      ::SendMessageW(record->hwnd, LVM_SETTEXTBKCOLOR, 0, colour);
      break;
    case ControlKind::ProgressBar:
      // A progress bar asks its parent for no colour: it keeps its own.
      ::SendMessageW(record->hwnd, PBM_SETBKCOLOR, 0, colour);
      break;
    default:
      // Labels, picture boxes and edit boxes answer WM_CTLCOLOR* with this brush.
      record->colour = colour;
      record->colourBrush.reset(::CreateSolidBrush(colour));
      break;
  }
  ::InvalidateRect(record->hwnd, nullptr, TRUE);
}

ControlRef Win32UiToolkit::copyControl(ControlRef templateControl) {
  Win32Window* window = liveWindow(templateControl.window);
  Win32Control* original = liveControl(templateControl);
  if (!window || !original || !hasOwnWindow(*original) || original->design.kind == ControlKind::WebView) return {};
  DispatchScope scope(*this);
  // The design keeps the template's current place and size (setBounds updates it).
  ControlDesign design = original->design;
  // A combo box's window text is its selection, which is copied later through CB_SETCURSEL.
  if (design.kind != ControlKind::ComboBox) design.text = fromWide(windowTextOf(original->hwnd));
  design.visible = visible(templateControl);
  const HWND originalHwnd = original->hwnd;
  const HWND parent = ::GetParent(originalHwnd);
  // Each copy takes the next id from the window's counter, so copies never share an id.
  const ControlId id = window->nextCopyId++;
  Win32Control* copy = buildControl(*window, design, id, parent);
  if (!copy) return {};
  copy->isCopy = true;
  // Check state, selection, position and enabled state are not in the design, so they are copied
  // from the live template after the copy is built.
  if (design.kind == ControlKind::ToggleButton) {
    ::SendMessageW(copy->hwnd, BM_SETCHECK, toggleState(originalHwnd) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  if (design.kind == ControlKind::ComboBox) {
    ::SendMessageW(copy->hwnd, CB_SETCURSEL, ::SendMessageW(originalHwnd, CB_GETCURSEL, 0, 0), 0);
  }
  if (design.kind == ControlKind::ProgressBar) {
    ::SendMessageW(copy->hwnd, PBM_SETPOS, ::SendMessageW(originalHwnd, PBM_GETPOS, 0, 0), 0);
  }
  ::EnableWindow(copy->hwnd, ::IsWindowEnabled(originalHwnd));
  return copy->ref;
}

void Win32UiToolkit::destroyControl(ControlRef copy) {
  Win32Window* window = liveWindow(copy.window);
  Win32Control* record = liveControl(copy);
  // Only copies can be destroyed; controls from the design stay for the window's lifetime.
  if (!window || !record || !record->isCopy) return;
  DispatchScope scope(*this);
  const HWND hwnd = record->hwnd;
  // The record is removed before the window is destroyed, so liveControl no longer finds it while
  // the window is going away.
  forgetControl(*window, copy.control);
  if (hwnd && !::DestroyWindow(hwnd)) logLastError(L"DestroyWindow(control)");
}

bool Win32UiToolkit::checked(ControlRef toggle) const {
  const Win32Control* record = liveControl(toggle);
  if (!record || !hasOwnWindow(*record)) return false;
  return ::SendMessageW(record->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32UiToolkit::setChecked(ControlRef toggle, bool checked) {
  const Win32Control* record = liveControl(toggle);
  if (!record || record->design.kind != ControlKind::ToggleButton) return;
  ::SendMessageW(record->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32UiToolkit::setScrollMaximum(ControlRef bar, int maximum) {
  Win32Control* record = liveControl(bar);
  if (!record || record->design.kind != ControlKind::VScrollBar) return;
  DispatchScope scope(*this);
  const int before = ::GetScrollPos(record->hwnd, SB_CTL);
  // The range runs from 0 to the maximum, and a negative maximum is stored as 0.
  SCROLLINFO range{sizeof range, SIF_RANGE, 0, std::max(maximum, 0), 0, 0, 0};
  ::SetScrollInfo(record->hwnd, SB_CTL, &range, TRUE);
  // A shorter range moves the position: the program hears it as any other move.
  if (before > std::max(maximum, 0)) scrollTo(*record, maximum, true);
}

int Win32UiToolkit::scrollPosition(ControlRef bar) const {
  const Win32Control* record = liveControl(bar);
  if (!record || record->design.kind != ControlKind::VScrollBar) return 0;
  return ::GetScrollPos(record->hwnd, SB_CTL);
}

void Win32UiToolkit::setScrollPosition(ControlRef bar, int position) {
  Win32Control* record = liveControl(bar);
  if (!record || record->design.kind != ControlKind::VScrollBar) return;
  DispatchScope scope(*this);
  scrollTo(*record, position, true);
}

// For example, with three items an index of 3 or -2 clears the selection.
void Win32UiToolkit::selectComboItem(ControlRef combo, int index) {
  const Win32Control* record = liveControl(combo);
  if (!record || record->design.kind != ControlKind::ComboBox) return;
  const auto count = ::SendMessageW(record->hwnd, CB_GETCOUNT, 0, 0);
  // An index outside the items selects none.
  const WPARAM selection = index >= 0 && index < count ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1);
  ::SendMessageW(record->hwnd, CB_SETCURSEL, selection, 0);
}

int Win32UiToolkit::selectedComboItem(ControlRef combo) const {
  const Win32Control* record = liveControl(combo);
  if (!record || record->design.kind != ControlKind::ComboBox) return -1;
  const auto index = ::SendMessageW(record->hwnd, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void Win32UiToolkit::moveCaretToEnd(ControlRef edit) {
  const Win32Control* record = liveControl(edit);
  if (!record || (record->design.kind != ControlKind::EditBox && record->design.kind != ControlKind::NumberBox)) {
    return;
  }
  // An empty selection at the text's length puts the caret after the last character;
  // EM_SCROLLCARET then brings it into view.
  const int length = ::GetWindowTextLengthW(record->hwnd);
  ::SendMessageW(record->hwnd, EM_SETSEL, length, length);
  ::SendMessageW(record->hwnd, EM_SCROLLCARET, 0, 0);
}

void Win32UiToolkit::setProgress(ControlRef bar, int thousandths) {
  const Win32Control* record = liveControl(bar);
  if (!record || record->design.kind != ControlKind::ProgressBar) return;
  ::SendMessageW(record->hwnd, PBM_SETPOS, static_cast<WPARAM>(std::clamp(thousandths, 0, kProgressWhole)), 0);
}

// The balloon's timer id is the control id offset by kBalloonTimerBase, which keeps it apart from
// timer controls, whose timer id is the control id itself.
void Win32UiToolkit::showBalloon(ControlRef tip, const std::string& text, int screenX, int screenY) {
  Win32Control* record = liveControl(tip);
  const Win32Window* window = liveWindow(tip.window);
  if (!record || !window || record->design.kind != ControlKind::BalloonTip || !record->hwnd) return;
  DispatchScope scope(*this);
  record->balloonText = text;
  // The point is in the window's design pixels, as windowRect gives it.
  showBalloonTip(record->hwnd, window->hwnd, toWide(text), scalePixels(screenX, window->dpi),
                 scalePixels(screenY, window->dpi));
  // Shown again before it went: the time starts over.
  if (!::SetTimer(window->hwnd, kBalloonTimerBase + static_cast<UINT_PTR>(tip.control), kBalloonShowMs, nullptr)) {
    logLastError(L"SetTimer(balloon)");
  }
}

void Win32UiToolkit::setTimerPeriod(ControlRef timer, int milliseconds) {
  Win32Control* record = liveControl(timer);
  const Win32Window* window = liveWindow(timer.window);
  if (!record || !window || record->design.kind != ControlKind::Timer) return;
  // A period of 0 or less stops the timer. SetTimer with the same id on the same window replaces
  // the running timer, so setting a period restarts its count.
  record->timerPeriod = std::max(milliseconds, 0);
  const auto timerId = static_cast<UINT_PTR>(timer.control);
  if (record->timerPeriod == 0) {
    ::KillTimer(window->hwnd, timerId);
  } else if (!::SetTimer(window->hwnd, timerId, static_cast<UINT>(record->timerPeriod), nullptr)) {
    logLastError(L"SetTimer");
  }
}

int Win32UiToolkit::timerPeriod(ControlRef timer) const {
  const Win32Control* record = liveControl(timer);
  // Returns 0 for controls that are not timers, which is the same value a stopped timer reports.
  return record && record->design.kind == ControlKind::Timer ? record->timerPeriod : 0;
}

}  // namespace k3
