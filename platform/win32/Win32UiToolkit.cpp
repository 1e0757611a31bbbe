/*
 * Registers one window class whose procedure finds each window's record through the window's user
 * data and turns creation, first activation, close requests and destruction into calls of that
 * window's handlers. Records live in windows_ under ids counted up from 1, so 0 can mean failure.
 * A record is erased at WM_NCDESTROY, or by the destructor when DestroyWindow fails. Erasing the
 * last record posts a quit, which ends runMessageLoop, unless the toolkit itself is closing down.
 */
#include "platform/win32/Win32UiToolkit.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Error.h"

namespace k3 {
namespace {

constexpr wchar_t kWindowClass[] = L"K3TopLevelWindow";
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// A handler may close or destroy its own window, which frees the events it came from: call a
// copy.
void raiseEvent(std::function<void()> handler) {
  if (handler) handler();
}

RECT centredOnWorkArea(int width, int height) {
  // The whole screen is the fallback should SPI_GETWORKAREA fail.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A window larger than the work area starts at its edge instead of off it: in a 1024-wide area
  // an 800-wide window gets left = work.left + 112, a 1200-wide one gets max(0, -88) = 0.
  const int left = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int top = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  return RECT{left, top, left + width, top + height};
}

}  // namespace

// hwnd is set at WM_NCCREATE, before CreateWindowExW returns; activated lets onFirstActivate fire
// only once.
struct Win32UiToolkit::Window {
  Win32UiToolkit* toolkit;
  WindowId id;
  WindowEvents events;
  HWND hwnd = nullptr;
  bool activated = false;
};

Win32UiToolkit::Win32UiToolkit(HINSTANCE instance) : instance_(instance) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  if (!::InitCommonControlsEx(&controls)) logLastError(L"InitCommonControlsEx");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &Win32UiToolkit::windowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  // A second toolkit in the same process (tests) finds the class already there.
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    logLastError(L"RegisterClassExW");
  }
}

Win32UiToolkit::~Win32UiToolkit() {
  // The objects behind the handlers may already be gone: close the rest silently.
  closingDown_ = true;
  // Each pass removes the first record, through WM_NCDESTROY when DestroyWindow succeeds and
  // directly otherwise, so the loop always ends; the cleared events keep handlers from running and
  // closingDown_ keeps forget from posting a quit.
  while (!windows_.empty()) {
    Window& window = *windows_.begin()->second;
    window.events = {};
    if (!window.hwnd || !::DestroyWindow(window.hwnd)) windows_.erase(windows_.begin());
  }
}

WindowId Win32UiToolkit::loadWindow(const std::string& caption, WindowEvents events) {
  // Pre-increment keeps 0 free as the failure value.
  const WindowId id = ++lastId_;
  auto owned = std::make_unique<Window>(Window{this, id, std::move(events)});
  Window* window = owned.get();
  // Stored before CreateWindowExW, because messages sent during creation already reach windowProc
  // and may erase the record.
  windows_.emplace(id, std::move(owned));

  const RECT place = centredOnWorkArea(kDefaultWidth, kDefaultHeight);
  const HWND hwnd =
      ::CreateWindowExW(0, kWindowClass, toWide(caption).c_str(), WS_OVERLAPPEDWINDOW, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, nullptr, nullptr, instance_, window);
  if (!hwnd) {
    logLastError(L"CreateWindowExW");
    windows_.erase(id);
    return 0;
  }
  // The creation handler may already have destroyed the window.
  if (!windows_.contains(id)) return id;
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  // A handler run during ShowWindow may have destroyed the window.
  if (::IsWindow(hwnd)) ::UpdateWindow(hwnd);
  return id;
}

void Win32UiToolkit::runMessageLoop() {
  // With no window, nothing would ever post the quit that ends the loop.
  if (windows_.empty()) return;
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // 0 means WM_QUIT arrived; -1 means GetMessageW failed.
    if (got == 0) return;
    if (got == -1) {
      logLastError(L"GetMessageW");
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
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
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

HWND Win32UiToolkit::windowHandle(WindowId id) const {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second->hwnd;
}

LRESULT CALLBACK Win32UiToolkit::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // lpCreateParams is the record passed as CreateWindowExW's last argument; messages before
    // WM_NCCREATE find no user data and go to DefWindowProcW.
    auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  return window->toolkit->handleMessage(*window, message, wParam, lParam);
}

LRESULT Win32UiToolkit::handleMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = window.hwnd;
  switch (message) {
    case WM_CREATE:
      raiseEvent(window.events.onCreate);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !window.activated) {
        window.activated = true;
        raiseEvent(window.events.onFirstActivate);
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CLOSE:
      // With a handler the handler decides; without one the window closes as usual.
      if (window.events.onCloseRequest) {
        raiseEvent(window.events.onCloseRequest);
        return 0;
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      raiseEvent(window.events.onDestroy);
      return 0;
    case WM_NCDESTROY:
      forget(window);
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void Win32UiToolkit::forget(Window& window) {
  ::SetWindowLongPtrW(window.hwnd, GWLP_USERDATA, 0);
  // This frees the record, so window must not be used after it; the user data cleared just before
  // sends any later message to DefWindowProcW.
  windows_.erase(window.id);
  // Nothing left to show: end the message loop rather than run on invisibly.
  if (windows_.empty() && !closingDown_) ::PostQuitMessage(0);
}

}  // namespace k3
