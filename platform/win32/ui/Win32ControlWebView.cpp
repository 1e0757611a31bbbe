// The web view control: the browser host of Win32WebView, whose before-navigate callback
// becomes the window's `navigating` event.
#include "platform/win32/base/WideText.h"
#include "platform/win32/base/Win32Error.h"
#include "platform/win32/ui/Win32Controls.h"
#include "platform/win32/ui/Win32UiRecords.h"
#include "platform/win32/web/Win32WebView.h"

namespace k3 {

Win32Control::Win32Control() = default;
Win32Control::~Win32Control() = default;

void releaseWebView(Win32Control& control) { control.webView.reset(); }

HWND Win32UiToolkit::createWebView(Win32Control& control, const ControlDesign& design, const ControlPlace& place) {
  HWND hwnd = nullptr;
  const RECT area{design.left, design.top, design.left + design.width, design.top + design.height};
  const ControlRef ref = control.ref;
  control.webView = Win32WebView::create(place.parent, area, [this, ref](const std::wstring& url) {
    bool allowed = true;
    raise(ref.window, [&](WindowHandlers& handlers) { allowed = handlers.navigating(ref, fromWide(url)); });
    return allowed;
  });
  if (control.webView) hwnd = control.webView->hwnd();
  if (!hwnd) {
    // Not even the host window: an empty place keeps the window's layout.
    ControlDesign placeholder = design;
    placeholder.kind = ControlKind::Label;
    return createControlWindow(placeholder, place);
  }
  // The control id tools look for, and the design's visibility and stacking.
  ::SetWindowLongPtrW(hwnd, GWLP_ID, place.id);
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(place.font), FALSE);
  ::ShowWindow(hwnd, design.visible ? SW_SHOWNA : SW_HIDE);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

void Win32UiToolkit::navigate(ControlRef view, const std::string& url) {
  Win32Control* control = liveControl(view);
  if (!control || !control->webView) return;
  DispatchScope scope(*this);
  control->webView->navigate(toWide(url));
}

bool Win32UiToolkit::translateForWebView(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  // Keys typed into the page (Tab between its links, editing keys) go to the browser first.
  for (HWND window = message.hwnd; window; window = ::GetParent(window)) {
    Win32Control* control = controlOf(window);
    if (!control) continue;
    return control->webView && control->webView->translateAccelerator(message);
  }
  return false;
}

}  // namespace k3
