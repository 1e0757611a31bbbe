// The procedure of the program's top-level windows: decodes each message and turns it into
// the window's events.  Canvases pass their children's messages up to it.
#include <windowsx.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Paint.h"
#include "platform/win32/ui/Win32UiRecords.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// An own-frame window moves when dragged by its top strip, where a title bar would be.
constexpr int kDragStripHeight = 30;

bool isButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::ToggleButton || kind == ControlKind::PictureButton;
}

// Picks a text colour that stays readable over the background, using luminance weights of 299, 587
// and 114 per thousand. For example, RGB(0,0,128) gives 128*114/1000 = 14, which is below 128, so
// the text is kOnDark. White gives 255, so the colour follows the role: Heading, then Large, then
// plain text.
COLORREF textOverColour(COLORREF background, FontRole role) {
  const int luminance =
      (GetRValue(background) * 299 + GetGValue(background) * 587 + GetBValue(background) * 114) / 1000;
  if (luminance < 128) return palette::kOnDark;
  return role == FontRole::Heading ? palette::kHeading : role == FontRole::Large ? palette::kAccent : palette::kText;
}

// A picture button whose text matches one of two fixed captions is drawn as a minimise or close
// glyph. Any other text gets the picture-with-text look.
ButtonLook buttonLookOf(const ControlDesign& design) {
  switch (design.kind) {
    case ControlKind::ToggleButton:
      return ButtonLook::Toggle;
    case ControlKind::PictureButton:
      if (design.text == "最小化"_gbk) return ButtonLook::Minimise;
      if (design.text == "关闭"_gbk) return ButtonLook::Close;
      return ButtonLook::PictureText;
    default:
      return ButtonLook::Push;
  }
}

// The place of a child in its top-level window's client area.
RECT placeInWindow(HWND child, HWND window) {
  // GetWindowRect gives screen coordinates. Mapping its two corners as two POINTs turns them into
  // the window's client coordinates.
  RECT place;
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

}  // namespace

LRESULT Win32Window::handleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // Keeps the handle once WM_NCCREATE arrives, so the window's later creation messages find hwnd
  // set. The scope object lasts for the whole dispatch to the toolkit.
  if (message == WM_NCCREATE) hwnd = handle;
  DispatchScope scope(*toolkit);
  return toolkit->handleMessage(*this, message, wParam, lParam);
}

// Every case returns; after an event has been raised the window may be gone, so no case
// touches `window` after raising one.
LRESULT Win32UiToolkit::handleMessage(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied before the switch because several cases still need the handle or id after raising an
  // event, when `window` may no longer be valid.
  const HWND hwnd = window.hwnd;
  const WindowId id = window.id;
  switch (message) {
    case WM_ACTIVATE:
      // Raised from the queue, so the handler never runs inside the code that activated
      // the window (the created handler activates the main window as its last step).
      if (LOWORD(wParam) != WA_INACTIVE && !window.activated) {
        window.activated = true;
        ::PostMessageW(hwnd, kFirstActivatedMessage, 0, 0);
      }
      // On deactivation, keeps the focused child so that WM_SETFOCUS can give it back later. Focus
      // outside this window is ignored.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd, focus)) window.lastFocus = focus;
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
      // Back in the window, the keyboard goes back to the control that had it.
      if (window.lastFocus && ::IsWindow(window.lastFocus) && ::IsChild(hwnd, window.lastFocus)) {
        ::SetFocus(window.lastFocus);
      }
      return 0;
    case kFirstActivatedMessage:
      raise(id, [id](WindowHandlers& handlers) { handlers.firstActivated(id); });
      return 0;
    case WM_CLOSE: {
      bool close = true;
      raise(id, [id, &close](WindowHandlers& handlers) { close = handlers.closeRequested(id); });
      // The closeRequested handler may already have destroyed the window. liveWindow keeps
      // DestroyWindow from running on a handle that is gone.
      if (close && liveWindow(id)) ::DestroyWindow(hwnd);
      return 0;
    }
    case WM_DESTROY:
      // The flag makes sure destroyed is raised at most once for this window.
      if (!window.destroyRaised) {
        window.destroyRaised = true;
        raise(id, [id](WindowHandlers& handlers) { handlers.destroyed(id); });
      }
      // Browser hosts go while their windows still exist.
      if (Win32Window* live = liveWindow(id)) {
        for (auto& entry : live->controls) releaseWebView(*entry.second);
      }
      return 0;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the window's last message. After forgetting it, only the copied hwnd is
      // used.
      forgetWindow(window);
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_COMMAND:
      // A zero lParam means a menu or accelerator command, not a control notification, so it is
      // ignored.
      if (lParam) onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_VSCROLL:
      if (lParam) onScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      onWheel(window, wParam, lParam);
      return 0;
    case WM_TIMER:
      onTimer(window, wParam);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return onControlColour(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message, wParam,
                             lParam);
    case WM_DRAWITEM:
      onDrawItem(window, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(hwnd, &client);
      window.backdrop->paint(reinterpret_cast<HDC>(wParam), client);
      // Returning nonzero reports the background as erased, so the default erase does not paint
      // over the backdrop.
      return 1;
    }
    case WM_NCHITTEST: {
      const LRESULT hit = ::DefWindowProcW(hwnd, message, wParam, lParam);
      if (!window.design.ownFrame || hit != HTCLIENT) return hit;
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ScreenToClient(hwnd, &point);
      // Only the client hit test is changed, and only in the scaled top strip. HTCAPTION there
      // lets the system drag the frameless window.
      return point.y < scalePixels(kDragStripHeight, window.dpi) ? HTCAPTION : hit;
    }
    case kDpiChangedMessage:
      // Moved to a monitor of another scale: laid out again there, at the place Windows suggests.
      relayout(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void Win32UiToolkit::onCommand(HWND child, UINT code) {
  Win32Control* control = controlOf(child);
  // Only BN_CLICKED from the three button kinds becomes a click; other notifications and other
  // controls are dropped.
  if (!control || !isButton(control->design.kind) || code != BN_CLICKED) return;
  const ControlRef ref = control->ref;
  // A toggle button has toggled when its handler runs.
  if (control->design.kind == ControlKind::ToggleButton) {
    ::SendMessageW(child, BM_SETCHECK, toggleState(child) ? BST_UNCHECKED : BST_CHECKED, 0);
  }
  raise(ref.window, [ref](WindowHandlers& handlers) { handlers.clicked(ref); });
}

void Win32UiToolkit::onScroll(HWND bar, UINT code) {
  Win32Control* control = controlOf(bar);
  if (!control || control->design.kind != ControlKind::VScrollBar) return;
  // SIF_ALL also fills nTrackPos, which the thumb-drag cases need.
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(bar, SB_CTL, &info);
  RECT client;
  ::GetClientRect(bar, &client);
  // Positions are design pixels, as the program places what the bar scrolls.
  const Win32Window* window = liveWindow(control->ref.window);
  const int barHeight = unscalePixels(client.bottom, window ? window->dpi : kDesignDpi);
  // A page is the bar's height less one line, but never less than one line. For example, with a
  // line of 20 and a bar of 200 design pixels, a page is 180; a bar of 30 still pages by 20.
  const int page = std::max(kScrollLine, barHeight - kScrollLine);
  int position = info.nPos;
  switch (code) {
    case SB_LINEUP:
      position -= kScrollLine;
      break;
    case SB_LINEDOWN:
      position += kScrollLine;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    // Codes such as SB_ENDSCROLL leave the position alone and raise nothing.
    default:
      return;
  }
  // Passing false means a step that the clamp turns into no movement raises no scrolled event.
  scrollTo(*control, position, false);
}

void Win32UiToolkit::scrollTo(Win32Control& bar, int position, bool always) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(bar.hwnd, SB_CTL, &info);
  // std::max keeps the upper bound from falling below nMin, which std::clamp requires. With a
  // range of 0..500, a request of 620 becomes 500 and -40 becomes 0.
  const int clamped = std::clamp(position, info.nMin, std::max(info.nMin, info.nMax));
  const bool changed = clamped != info.nPos;
  info.fMask = SIF_POS;
  info.nPos = clamped;
  ::SetScrollInfo(bar.hwnd, SB_CTL, &info, TRUE);
  // The position is written either way. `always` forces the event even when the position stayed
  // the same.
  if (!changed && !always) return;
  const ControlRef ref = bar.ref;
  raise(ref.window, [ref](WindowHandlers& handlers) { handlers.scrolled(ref); });
}

void Win32UiToolkit::onWheel(Win32Window& window, WPARAM wParam, LPARAM lParam) {
  // The deepest visible control under the mouse, looking into canvases.
  const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  Win32Control* under = nullptr;
  HWND container = window.hwnd;
  // Walks down through nested canvases: each pass finds the visible child under the point in the
  // current container and descends only while that child is a canvas.
  for (;;) {
    POINT point = screen;
    ::ScreenToClient(container, &point);
    const HWND child = ::ChildWindowFromPointEx(container, point, CWP_SKIPINVISIBLE);
    // ChildWindowFromPointEx gives back the container itself when no child is under the point, and
    // null when the point lies outside it.
    if (!child || child == container) break;
    Win32Control* control = controlOf(child);
    if (!control) break;
    under = control;
    if (control->design.kind != ControlKind::Canvas) break;
    container = child;
  }
  if (!under) return;
  // Wheel deltas add up until a whole notch is reached, so fine-grained wheels still scroll. For
  // example, three deltas of 40 give 40, 80, then 120, which is one step with nothing left over. A
  // delta of -130 gives -1 step and leaves -10, because the division truncates toward zero.
  window.wheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
  const int steps = window.wheelRemainder / WHEEL_DELTA;
  window.wheelRemainder -= steps * WHEEL_DELTA;
  if (steps == 0) return;
  const ControlRef ref = under->ref;
  raise(ref.window, [ref, steps](WindowHandlers& handlers) { handlers.wheel(ref, steps); });
}

void Win32UiToolkit::onTimer(Win32Window& window, UINT_PTR timerId) {
  // Ids at or above kBalloonTimerBase hide a balloon tip for the control whose id is the offset
  // from that base. Such a timer fires once and is killed.
  if (timerId >= kBalloonTimerBase) {
    ::KillTimer(window.hwnd, timerId);
    const Win32Control* tip = liveControl(ControlRef{window.id, static_cast<ControlId>(timerId - kBalloonTimerBase)});
    if (tip && tip->hwnd) hideBalloonTip(tip->hwnd, window.hwnd);
    return;
  }
  const Win32Control* timer = liveControl(ControlRef{window.id, static_cast<ControlId>(timerId)});
  // A tick generated just before the timer stopped is not delivered.
  if (!timer || timer->design.kind != ControlKind::Timer || timer->timerPeriod == 0) return;
  const ControlRef ref = timer->ref;
  raise(ref.window, [ref](WindowHandlers& handlers) { handlers.ticked(ref); });
}

// Inside a canvas, the canvas's own brush and colour serve as the background. Otherwise the brush
// origin is shifted by the child's offset, so the window's backdrop lines up behind it. For a
// child at (40,60), the origin becomes (-40,-60).
HBRUSH Win32UiToolkit::backgroundBehind(Win32Window& window, HWND child, HDC dc) const {
  const HWND parent = ::GetParent(child);
  if (parent != window.hwnd && isCanvas(parent)) {
    ::SetBkColor(dc, canvasColour(parent));
    return canvasBrush(parent);
  }
  POINT origin{0, 0};
  ::MapWindowPoints(child, window.hwnd, &origin, 1);
  ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
  return window.backdrop->brush();
}

LRESULT Win32UiToolkit::onControlColour(Win32Window& window, HDC dc, HWND child, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
  const Win32Control* control = controlOf(child);
  if (!control) return ::DefWindowProcW(window.hwnd, message, wParam, lParam);
  const ControlKind kind = control->design.kind;
  const FontRole role = fontRoleFor(control->design);
  const HWND parent = ::GetParent(child);
  const bool inCanvas = parent != window.hwnd && isCanvas(parent);

  // A control with its own colour uses it over every kind-specific rule below.
  if (control->colourBrush) {
    ::SetBkColor(dc, control->colour);
    ::SetTextColor(dc, textOverColour(control->colour, role));
    return reinterpret_cast<LRESULT>(control->colourBrush.get());
  }
  switch (kind) {
    // These kinds draw no background of their own. The text colour follows whatever lies behind
    // the control: the canvas colour, or the backdrop at the control's place in the window.
    case ControlKind::TransparentLabel:
    case ControlKind::PictureBox:
    case ControlKind::WindowPicker:
    case ControlKind::Button:
    case ControlKind::ToggleButton:
    case ControlKind::PictureButton: {
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, inCanvas ? textOverColour(canvasColour(parent), role)
                                  : window.backdrop->textColour(placeInWindow(child, window.hwnd), role));
      return reinterpret_cast<LRESULT>(backgroundBehind(window, child, dc));
    }
    // Plain labels are painted opaque in the label colour of the canvas or of the backdrop.
    case ControlKind::Label: {
      const COLORREF colour = inCanvas ? canvasColour(parent) : window.backdrop->labelColour();
      ::SetBkColor(dc, colour);
      ::SetTextColor(dc, textOverColour(colour, role));
      return reinterpret_cast<LRESULT>(inCanvas ? canvasBrush(parent) : window.backdrop->labelBrush());
    }
    default:
      return ::DefWindowProcW(window.hwnd, message, wParam, lParam);
  }
}

void Win32UiToolkit::onDrawItem(Win32Window& window, const DRAWITEMSTRUCT& item) {
  const Win32Control* control = controlOf(item.hwndItem);
  // Owner-drawn items other than the button kinds are left undrawn here.
  if (!control || !isButton(control->design.kind)) return;
  const HWND parent = ::GetParent(item.hwndItem);
  const bool inCanvas = parent != window.hwnd && isCanvas(parent);
  const FontRole role = fontRoleFor(control->design);
  ButtonPaint paint;
  paint.look = buttonLookOf(control->design);
  // Only toggle buttons can show as checked; their state is read from the control itself.
  paint.checked = control->design.kind == ControlKind::ToggleButton && toggleState(item.hwndItem);
  paint.background = backgroundBehind(window, item.hwndItem, item.hDC);
  paint.glyphColour = inCanvas ? textOverColour(canvasColour(parent), role)
                               : window.backdrop->textColour(placeInWindow(item.hwndItem, window.hwnd), role);
  // The font comes from the set for the window's current dpi, so it matches after a dpi change
  // relayout.
  paint.font = fontsAt(window.dpi).fontFor(control->design);
  paint.dpi = window.dpi;
  paintButton(item, paint);
}

}  // namespace k3
