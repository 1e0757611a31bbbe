/*
 * Shows a page inside a child window of the caller in one of three ways: create makes the host
 * window, then tries the browser host and falls back to a link when the browser is not wanted or
 * cannot be created. The host's window procedure routes size, paint, font, focus and the
 * children's messages to whichever of the two exists. A click on the link passes the same
 * before-navigate check as the browser's navigations, then goes to openExternally for http and
 * https addresses only. Both the destructor and WM_DESTROY release the browser while its window
 * still exists.
 */
#include "platform/win32/web/Win32WebView.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "platform/win32/base/Win32Error.h"
#include "platform/win32/base/Win32WindowClass.h"
#include "platform/win32/web/Win32WebBrowserHost.h"
#include "platform/win32/web/Win32WebLink.h"

// The linker defines this symbol at the start of the module's image, so its address is the
// module's HINSTANCE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace k3 {
namespace {

constexpr wchar_t kHostClass[] = L"K3WebViewHost";
// Room between the frame of the link's area and its text.
constexpr int kLinkMargin = 8;
constexpr COLORREF kFrameColour = RGB(0xD0, 0xD0, 0xD0);

HINSTANCE thisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

bool registerHostClass(WNDPROC windowProc) {
  return registerWindowClass(thisModule(), kHostClass, windowProc,
                             {::LoadCursorW(nullptr, IDC_ARROW), nullptr, ::GetSysColorBrush(COLOR_WINDOW)});
}

HFONT messageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

void openInShell(const std::wstring& url) {
  const auto result =
      reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports failure as a value of 32 or less; that value is set as the thread's last
  // error before logging.
  if (result <= 32) {
    ::SetLastError(static_cast<DWORD>(result));
    logLastError(L"ShellExecuteW of the page");
  }
}

bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    wchar_t c = text[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool isWebAddress(std::wstring_view url) {
  size_t scheme = 0;
  if (startsWithNoCase(url, L"http://")) {
    scheme = 7;
  } else if (startsWithNoCase(url, L"https://")) {
    scheme = 8;
  } else {
    return false;
  }
  // A host must follow.
  if (url.size() == scheme || url[scheme] == L'/' || url[scheme] == L'\\') return false;
  for (const wchar_t c : url) {
    if (c <= L' ' || c == 0x7F || c == L'"') return false;
  }
  return true;
}

Win32WebView::Win32WebView(BeforeNavigate beforeNavigate, OpenExternally openExternally)
    : beforeNavigate_(std::move(beforeNavigate)), openExternally_(std::move(openExternally)) {
  // Without a handler from the caller, activation goes to the shell's default browser.
  if (!openExternally_) openExternally_ = openInShell;
}

std::unique_ptr<Win32WebView> Win32WebView::create(HWND parent, const RECT& place, BeforeNavigate beforeNavigate) {
  return create(parent, place, std::move(beforeNavigate), Options{});
}

std::unique_ptr<Win32WebView> Win32WebView::create(HWND parent, const RECT& place, BeforeNavigate beforeNavigate,
                                                   Options options) {
  if (!parent || !registerHostClass(&boundWindowProc<Win32WebView, &Win32WebView::handleMessage>)) return nullptr;
  std::unique_ptr<Win32WebView> view(new Win32WebView(std::move(beforeNavigate), std::move(options.openExternally)));
  // WS_EX_CONTROLPARENT: dialog-style Tab navigation goes on into the link or the page.
  const HWND hwnd = ::CreateWindowExW(
      WS_EX_CONTROLPARENT, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.left,
      place.top, place.right - place.left, place.bottom - place.top, parent, nullptr, thisModule(), view.get());
  if (!hwnd) {
    logLastError(L"CreateWindowExW of the web view");
    return nullptr;
  }
  view->ownFont_.reset(messageFont());
  view->font_ = view->ownFont_.get();

  // The shell wants COM on the thread that opens an address, and the browser wants OLE.
  ensureOleInitialized();
  if (options.useBrowser) {
    // The browser's callbacks reach the view through its own copy: `this` may already be gone
    // when a late event arrives.
    view->browser_ = Win32WebBrowserHost::create(hwnd, view->beforeNavigate_, options.requireHtmlEngine);
  }
  // Reached when the browser is not wanted or its host could not be created; a view with neither
  // returns null.
  if (!view->browser_) {
    view->link_ = Win32WebLink::create(hwnd, options.useSysLink, view->font_);
    if (!view->link_) return nullptr;
    view->mode_ = view->link_->kind() == Win32WebLink::Kind::button ? Mode::linkButton : Mode::link;
  }
  // WM_SIZE during CreateWindowExW came before browser or link existed, so they are laid out now.
  view->onSize();
  return view;
}

Win32WebView::~Win32WebView() {
  // Destroying the window tears the browser down while its window still exists.
  const HWND hwnd = hwnd_;
  if (hwnd && !::DestroyWindow(hwnd)) {
    logLastError(L"DestroyWindow of the web view");
    bindObject(hwnd, nullptr);
  }
  // Harmless when WM_DESTROY already ran it: the resets and the null hwnd_ repeat without effect.
  onDestroy();
}

void Win32WebView::navigate(const std::wstring& url) {
  // After the window is destroyed, with the parent for example, navigation does nothing.
  if (!hwnd_) return;
  ::SetWindowTextW(hwnd_, url.c_str());
  if (browser_) {
    browser_->navigate(url);
  } else if (link_) {
    link_->setAddress(url);
  }
}

HWND Win32WebView::hwnd() const { return hwnd_; }

Win32WebView::Mode Win32WebView::mode() const { return mode_; }

bool Win32WebView::translateAccelerator(MSG& message) { return browser_ && browser_->translateAccelerator(message); }

LRESULT Win32WebView::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // Set at the first message, so onSize and the other handlers see the window during
      // CreateWindowExW.
      hwnd_ = hwnd;
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SIZE:
      onSize();
      return 0;
    case WM_PAINT:
      onPaint();
      return 0;
    case WM_SETFONT:
      onFont(reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETFOCUS:
      // The focus belongs to what the view shows.
      if (browser_) browser_->focus();
      // A hidden link, one without an address yet, does not take the focus.
      if (link_ && ::IsWindowVisible(link_->hwnd())) ::SetFocus(link_->hwnd());
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
      if (link_ && link_->isActivation(message, wParam, lParam)) {
        onLinkActivated();
        return 0;
      }
      break;
    case WM_DRAWITEM:
      if (link_ && link_->draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    // Static and button children are drawn on the window colour, the same as the host's class
    // brush.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    // Posted by the browser host so that a new window's address is opened after the browser's
    // event has returned.
    case Win32WebBrowserHost::kNavigateLaterMessage:
      if (browser_) browser_->navigateLater();
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32WebView::onSize() {
  if (!hwnd_) return;
  RECT area{};
  ::GetClientRect(hwnd_, &area);
  if (browser_) browser_->resize(area);
  // The link is inset 8 pixels from each edge, inside the painted frame; a client 10 pixels wide
  // leaves -6, which std::max turns into 0.
  if (link_) {
    ::InflateRect(&area, -kLinkMargin, -kLinkMargin);
    ::MoveWindow(link_->hwnd(), area.left, area.top, std::max(0L, area.right - area.left),
                 std::max(0L, area.bottom - area.top), TRUE);
  }
}

void Win32WebView::onPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(hwnd_, &paint);
  if (!dc) return;
  // The link's area is framed like the page it stands for; a browser covers all of it.
  if (link_) {
    RECT area{};
    ::GetClientRect(hwnd_, &area);
    // A one-pixel frame around the whole client area, outside the inset link.
    GdiObject<HBRUSH> frame(::CreateSolidBrush(kFrameColour));
    ::FrameRect(dc, &area, frame.get());
  }
  ::EndPaint(hwnd_, &paint);
}

void Win32WebView::onFont(HFONT font) {
  font_ = font ? font : ownFont_.get();
  if (link_) link_->setFont(font_);
}

void Win32WebView::onLinkActivated() {
  const std::wstring url = link_->address();
  // Copies: the check may destroy the view.
  const BeforeNavigate beforeNavigate = beforeNavigate_;
  const OpenExternally openExternally = openExternally_;
  // A false from the check cancels; after it only the copies and url are used, never the view's
  // members.
  if (beforeNavigate && !beforeNavigate(url)) return;
  // Only http and https reach openExternally; anything else is dropped with a debugger message.
  if (!isWebAddress(url)) {
    ::OutputDebugStringW(L"k3: the web view opens only http and https addresses\n");
    return;
  }
  openExternally(url);
}

void Win32WebView::onDestroy() {
  // The browser first, while its window is still there; the link dies with the window anyway.
  browser_.reset();
  link_.reset();
  hwnd_ = nullptr;
}

}  // namespace k3
