/*
 * Creates top-level windows and their controls from designs, keeps a record of each, and runs the
 * message loop that feeds them. loadWindow picks an opening rectangle and DPI, inserts the record,
 * creates the window with the record as its creation parameter, and builds each control from its
 * design. It then raises the created event and shows the window unless the handler already chose
 * visibility. Windows live in windows_ by id, controls in their window's map by control id, and
 * controlsByHandle_ leads from a handle back to a ref. Every public call looks records up again
 * through liveWindow or liveControl, so a destroyed id yields null. Forgotten records wait in the
 * graveyard until DispatchScope sees the outermost toolkit frame return.
 */
#include "platform/win32/ui/Win32UiToolkit.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/DisplayScale.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/ui/Win32Canvas.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32Dpi.h"
#include "platform/win32/ui/Win32UiRecords.h"

namespace k3 {
namespace {

constexpr wchar_t kWindowClass[] = L"K3TopLevelWindow";
constexpr wchar_t kPostedTaskClass[] = L"K3PostedTasks";
// Shares its value with kFirstActivatedMessage, but it is only posted to the message-only task
// window, so the two never meet on one window.
constexpr UINT kRunPostedTask = WM_APP + 1;

// Own-frame windows draw their title line themselves; they keep the system menu and the
// minimise box so that the taskbar can restore and close them.
// A thin system border gives the frameless windows an edge against the desktop that no
// control placed at the window's edge can paint over.
constexpr DWORD kOwnFrameStyle = WS_POPUP | WS_BORDER | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN;
// Without a thick frame or maximise box, the system frame keeps the window at its laid-out size.
constexpr DWORD kSystemFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Where the window opens: its design's place on the monitor that holds it, at the scale that
// fits the monitor's work area, and moved into the work area when it would stick out.
RECT openingRect(const WindowDesign& design, DWORD style, DWORD exStyle, int& dpi) {
  // A design corner that lies on no monitor opens on the primary one.
  const HMONITOR monitor = ::MonitorFromPoint(POINT{design.left, design.top}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // Used only when the monitor's information cannot be read.
  RECT work{0, 0, 1024, 768};
  if (monitor && ::GetMonitorInfoW(monitor, &info)) work = info.rcWork;
  const int monitorScale = monitorDpi(monitor);
  // An empty client rectangle gives just the frame's thickness at the monitor's DPI, which the fit
  // rule adds to the design size.
  const RECT frame = outerRectForDpi(RECT{0, 0, 0, 0}, style, exStyle, monitorScale);
  dpi = fittingDpi(monitorScale, design.width, design.height, frame.right - frame.left, frame.bottom - frame.top,
                   work.right - work.left, work.bottom - work.top);
  const RECT client{0, 0, scalePixels(design.width, dpi), scalePixels(design.height, dpi)};
  // The client area is at the fitted DPI, but the frame around it is sized at the monitor's real
  // DPI, which is what the system draws.
  RECT place = outerRectForDpi(client, style, exStyle, monitorScale);
  const int width = place.right - place.left;
  const int height = place.bottom - place.top;
  // The design places the window's outer corner.
  const int left = std::max(std::min(design.left, static_cast<int>(work.right) - width), static_cast<int>(work.left));
  const int top = std::max(std::min(design.top, static_cast<int>(work.bottom) - height), static_cast<int>(work.top));
  return RECT{left, top, left + width, top + height};
}

}  // namespace

std::wstring windowTextOf(HWND hwnd) {
  // The length can overstate the text, so the buffer gets room for the terminator and is cut to
  // the count actually copied; an empty caption gives an empty string.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

Win32UiToolkit::Win32UiToolkit(HINSTANCE instance) : instance_(instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  // Failure is only logged; the toolkit is built anyway.
  if (!::InitCommonControlsEx(&controls)) logLastError(L"InitCommonControlsEx");
  registerCanvasClass(instance_);

  // A second toolkit in the same process (tests) finds the class already there.
  registerWindowClass(instance_, kWindowClass, &boundWindowProc<Win32Window, &Win32Window::handleMessage>,
                      {::LoadCursorW(nullptr, IDC_ARROW), ::LoadIconW(nullptr, IDI_APPLICATION), nullptr});
  // postedTasks_ stays null when registration or creation fails, and postToUiThread then drops
  // every task.
  if (registerWindowClass(instance_, kPostedTaskClass, &Win32UiToolkit::postedTaskProc)) {
    // HWND_MESSAGE makes a message-only window: never shown, it exists only to receive the posted
    // tasks on this thread.
    postedTasks_ = ::CreateWindowExW(0, kPostedTaskClass, L"k3 posted tasks", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     instance_, nullptr);
  }
  if (!postedTasks_) logLastError(L"CreateWindowExW(posted tasks)");
}

Win32UiToolkit::~Win32UiToolkit() {
  // The objects behind the handlers may already be gone: close the rest silently.
  closingDown_ = true;
  // Each turn removes the first record. The loop relies on the destroy messages taking it out of
  // windows_; a window with no handle, or one DestroyWindow refuses, is forgotten directly.
  // Clearing handlers and setting closingDown_ make raise a no-op and keep forgetWindow from
  // posting a quit.
  while (!windows_.empty()) {
    Win32Window& window = *windows_.begin()->second;
    window.handlers = nullptr;
    if (!window.hwnd || !::DestroyWindow(window.hwnd)) forgetWindow(window);
  }
  releaseGraveyard();
  if (pickOutline_) ::DestroyWindow(pickOutline_);
  if (postedTasks_) {
    // Tasks still queued are released unrun.
    MSG message;
    // Only this window's task messages are taken; each lParam owns a heap function that no one
    // else will free.
    while (::PeekMessageW(&message, postedTasks_, kRunPostedTask, kRunPostedTask, PM_REMOVE)) {
      delete reinterpret_cast<std::function<void()>*>(message.lParam);
    }
    ::DestroyWindow(postedTasks_);
  }
}

void Win32UiToolkit::postToUiThread(std::function<void()> task) {
  // On a successful post the message owns the function; otherwise it is deleted here.
  auto* posted = new std::function<void()>(std::move(task));
  if (!postedTasks_ || !::PostMessageW(postedTasks_, kRunPostedTask, 0, reinterpret_cast<LPARAM>(posted)))
    delete posted;
}

LRESULT CALLBACK Win32UiToolkit::postedTaskProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunPostedTask) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  // The unique_ptr frees the function however the call ends; an empty function is just freed.
  const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
  if (*task) (*task)();
  return 0;
}

WindowId Win32UiToolkit::loadWindow(const WindowDesign& design, WindowHandlers& handlers) {
  // The scope keeps the record alive if messages during creation, or the created handler, destroy
  // the window, since `window` is still used below.
  DispatchScope scope(*this);
  // Ids start at 1, so 0 can mean that the window could not be made.
  const WindowId id = ++lastId_;
  auto owned = std::make_unique<Win32Window>();
  Win32Window& window = *owned;
  window.toolkit = this;
  window.id = id;
  window.handlers = &handlers;
  window.design = design;
  // Design controls take ids 1 to n (index + 1), so copies start at n + 1.
  window.nextCopyId = static_cast<ControlId>(design.controls.size()) + 1;
  const std::wstring caption = toWide(design.caption);
  const DWORD style = design.ownFrame ? kOwnFrameStyle : kSystemFrameStyle;
  const DWORD exStyle = design.ownFrame ? WS_EX_APPWINDOW : 0;
  const RECT place = openingRect(design, style, exStyle, window.dpi);
  window.backdrop = Win32Backdrop::create(design, caption, fontsAt(window.dpi).font(FontRole::Heading), window.dpi);
  // The record is in windows_ before CreateWindowExW, because messages sent during creation carry
  // it and may look it up by id.
  windows_.emplace(id, std::move(owned));

  const HWND hwnd =
      ::CreateWindowExW(exStyle, kWindowClass, caption.c_str(), style, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, nullptr, nullptr, instance_, &window);
  if (!hwnd) {
    logLastError(L"CreateWindowExW");
    windows_.erase(id);
    return 0;
  }

  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& control = design.controls[i];
    HWND parent = hwnd;
    // A parent must come earlier in the design; one not built yet, or one without a window, leaves
    // the control on the top-level window.
    if (!control.parent.empty()) {
      const Win32Control* canvas = liveControl(ControlRef{id, design.indexOf(control.parent)});
      if (canvas && canvas->hwnd) parent = canvas->hwnd;
    }
    // A control whose window fails is just left out; the rest still get built.
    buildControl(window, control, static_cast<ControlId>(i + 1), parent);
  }

  raise(id, [id](WindowHandlers& h) { h.created(id); });
  // The created handler may have destroyed the window or chosen its visibility itself.
  Win32Window* live = liveWindow(id);
  // visibilityChosen is set by setWindowVisible and activateWindow when the handler calls them.
  if (live && !live->visibilityChosen) {
    ::ShowWindow(hwnd, SW_SHOW);
    // ShowWindow can run handlers that destroy the window.
    if (::IsWindow(hwnd)) ::UpdateWindow(hwnd);
  }
  return id;
}

Win32Control* Win32UiToolkit::buildControl(Win32Window& window, const ControlDesign& design, ControlId id,
                                           HWND parent) {
  auto owned = std::make_unique<Win32Control>();
  Win32Control& control = *owned;
  control.ref = ControlRef{window.id, id};
  // The record keeps the unscaled design; only `scaled` is in screen pixels.
  control.design = design;
  // The scaling door: the control is made at the window's DPI from its design.
  const ControlDesign scaled = scaleControl(design, window.dpi);
  RECT parentArea{};
  ::GetClientRect(parent, &parentArea);
  // True when the control starts at the parent's left edge and spans its whole client width, e.g.
  // left 0 and width 800 in an 800-pixel-wide parent.
  const bool acrossParent = scaled.left == 0 && scaled.width == parentArea.right;
  ControlPlace place{instance_, parent, id, fontsAt(window.dpi).fontFor(design), acrossParent};
  place.dpi = window.dpi;
  switch (design.kind) {
    case ControlKind::Timer:
      // A timer has no window; only its visibility is kept.
      control.timerVisible = design.visible;
      break;
    case ControlKind::BalloonTip:
      control.hwnd = createBalloonTip(instance_, window.hwnd, place.font, window.dpi);
      break;
    case ControlKind::WebView:
      control.hwnd = createWebView(control, scaled, place);
      break;
    default:
      control.hwnd = createControlWindow(scaled, place);
      // Only these standard windows drop the control on failure; a balloon or web view with no
      // window still gets a record.
      if (!control.hwnd) return nullptr;
      if (design.kind == ControlKind::Canvas) setCanvasDpi(control.hwnd, window.dpi);
      break;
  }
  // Only controls with a window enter the handle map and get subclassed.
  if (control.hwnd) {
    controlsByHandle_[control.hwnd] = control.ref;
    subclass(control);
  }
  return window.controls.emplace(id, std::move(owned)).first->second.get();
}

bool Win32UiToolkit::windowExists(WindowId window) const { return liveWindow(window) != nullptr; }

void Win32UiToolkit::destroyWindow(WindowId window) {
  Win32Window* record = liveWindow(window);
  // A window already on its way out (its destroyed handler runs) goes only once.
  if (!record || record->destroyRaised) return;
  DispatchScope scope(*this);
  if (!::DestroyWindow(record->hwnd)) logLastError(L"DestroyWindow");
}

void Win32UiToolkit::setWindowVisible(WindowId window, bool visible) {
  Win32Window* record = liveWindow(window);
  if (!record) return;
  DispatchScope scope(*this);
  // Tells loadWindow not to show the window after the created handler.
  record->visibilityChosen = true;
  ::ShowWindow(record->hwnd, visible ? SW_SHOW : SW_HIDE);
}

bool Win32UiToolkit::windowVisible(WindowId window) const {
  const Win32Window* record = liveWindow(window);
  return record && ::IsWindowVisible(record->hwnd);
}

void Win32UiToolkit::activateWindow(WindowId window) {
  Win32Window* record = liveWindow(window);
  if (!record) return;
  DispatchScope scope(*this);
  record->visibilityChosen = true;
  const HWND hwnd = record->hwnd;
  ::ShowWindow(hwnd, ::IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
  ::BringWindowToTop(hwnd);
  ::SetForegroundWindow(hwnd);
  ::SetActiveWindow(hwnd);
}

void Win32UiToolkit::minimizeWindow(WindowId window) {
  Win32Window* record = liveWindow(window);
  if (!record) return;
  DispatchScope scope(*this);
  ::ShowWindow(record->hwnd, SW_MINIMIZE);
}

void Win32UiToolkit::setWindowCaption(WindowId window, const std::string& caption) {
  Win32Window* record = liveWindow(window);
  if (!record) return;
  const std::wstring wide = toWide(caption);
  ::SetWindowTextW(record->hwnd, wide.c_str());
  // A picture that shows the caption changes with it, and so does every control showing it.
  if (record->backdrop->setCaption(wide)) {
    ::RedrawWindow(record->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

Rect Win32UiToolkit::windowRect(WindowId window) const {
  const Win32Window* record = liveWindow(window);
  RECT place{};
  if (!record || !::GetWindowRect(record->hwnd, &place)) return {};
  // GetWindowRect gives screen pixels, frame included; dividing by the window's DPI gives design
  // pixels.
  return unscaleRect(Rect{place.left, place.top, place.right - place.left, place.bottom - place.top}, record->dpi);
}

int Win32UiToolkit::windowDpi(WindowId window) const {
  const Win32Window* record = liveWindow(window);
  return record ? record->dpi : 0;
}

const Win32Fonts& Win32UiToolkit::fontsAt(int dpi) const {
  // operator[] makes an empty slot the first time, filled here; each DPI's fonts then last as long
  // as the toolkit, which is why fonts_ is mutable.
  std::unique_ptr<Win32Fonts>& fonts = fonts_[dpi];
  if (!fonts) fonts = std::make_unique<Win32Fonts>(dpi);
  return *fonts;
}

void Win32UiToolkit::runMessageLoop() {
  // With no windows, nothing would ever end the loop.
  if (windows_.empty()) return;
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // 0 means WM_QUIT was taken; -1 means an error.
    if (got == 0) return;
    if (got == -1) {
      logLastError(L"GetMessageW");
      return;
    }
    dispatch(message);
  }
}

void Win32UiToolkit::pumpPendingEvents() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit belongs to the message loop further out: leave it for that loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    dispatch(message);
  }
}

void Win32UiToolkit::dispatch(MSG& message) {
  if (message.message == WM_MOUSEWHEEL) {
    // The wheel turns what lies under the mouse, not what has the keyboard focus.
    const POINT point{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
    const HWND under = ::WindowFromPoint(point);
    // Only windows of this thread are redirected; another thread's window cannot be dispatched
    // here.
    if (under && ::GetWindowThreadProcessId(under, nullptr) == ::GetCurrentThreadId()) message.hwnd = under;
  }
  DispatchScope scope(*this);
  // A key a web view took skips TranslateMessage and DispatchMessageW entirely.
  if (translateForWebView(message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

HWND Win32UiToolkit::windowHandle(WindowId window) const {
  const Win32Window* record = liveWindow(window);
  return record ? record->hwnd : nullptr;
}

HWND Win32UiToolkit::controlHandle(ControlRef control) const {
  const Win32Control* record = liveControl(control);
  return record ? record->hwnd : nullptr;
}

Win32Window* Win32UiToolkit::liveWindow(WindowId id) const {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

Win32Control* Win32UiToolkit::liveControl(ControlRef ref) const {
  const Win32Window* window = liveWindow(ref.window);
  if (!window) return nullptr;
  const auto found = window->controls.find(ref.control);
  return found == window->controls.end() ? nullptr : found->second.get();
}

Win32Control* Win32UiToolkit::controlOf(HWND hwnd) const {
  const auto found = controlsByHandle_.find(hwnd);
  // The map can still name a control whose window is gone; liveControl checks both.
  return found == controlsByHandle_.end() ? nullptr : liveControl(found->second);
}

void Win32UiToolkit::forgetControl(Win32Window& window, ControlId id) {
  const auto found = window.controls.find(id);
  if (found == window.controls.end()) return;
  // The handle leaves the map first, so later messages for it no longer find the record.
  if (found->second->hwnd) controlsByHandle_.erase(found->second->hwnd);
  deadControls_.push_back(std::move(found->second));
  window.controls.erase(found);
}

void Win32UiToolkit::forgetWindow(Win32Window& window) {
  for (const auto& [id, control] : window.controls) {
    if (control->hwnd) controlsByHandle_.erase(control->hwnd);
  }
  if (window.hwnd) bindObject(window.hwnd, nullptr);
  const auto found = windows_.find(window.id);
  if (found == windows_.end()) return;
  deadWindows_.push_back(std::move(found->second));
  windows_.erase(found);
  // Outside any toolkit frame, no caller can still hold the record, so it is freed at once.
  if (dispatchDepth_ == 0) releaseGraveyard();
  // Nothing left to show: end the message loop rather than run on invisibly.
  if (windows_.empty() && !closingDown_) ::PostQuitMessage(0);
}

void Win32UiToolkit::releaseGraveyard() {
  // A web view's release may run window messages that land here again: move them out first.
  auto windows = std::move(deadWindows_);
  auto controls = std::move(deadControls_);
  // The lists are cleared after the move so that records added while the locals are freed start
  // new lists; those records wait for a later release.
  deadWindows_.clear();
  deadControls_.clear();
}

}  // namespace k3
