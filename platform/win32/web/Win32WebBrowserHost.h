#pragma once
// The system's web browser control, active in place in a window of ours: the client site, the
// in-place site and frame, the UI handler and the sink of the browser's events, in plain COM.
#include <exdisp.h>
#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/base/Win32Owners.h"

namespace k3 {

class Win32WebBrowserSite;

class Win32WebBrowserHost {
 public:
  using BeforeNavigate = std::function<bool(const std::wstring& url)>;

  // The browser fills the client area of `window`, which must be ours: it receives a posted
  // message (kNavigateLaterMessage) that it passes on to navigateLater().  Null when the control
  // cannot be created, or when `requireHtmlEngine` and the system has no HTML engine for it
  // (the control alone would only show an empty frame).
  static std::unique_ptr<Win32WebBrowserHost> create(HWND window, BeforeNavigate beforeNavigate,
                                                     bool requireHtmlEngine = true);
  ~Win32WebBrowserHost();
  Win32WebBrowserHost(const Win32WebBrowserHost&) = delete;
  Win32WebBrowserHost& operator=(const Win32WebBrowserHost&) = delete;

  // Goes through the before-navigate check like any other navigation.
  void navigate(const std::wstring& url);
  // The address a new window asked for, which the view opens in itself (never synchronously
  // inside the browser's own event).
  void navigateLater();
  static constexpr UINT kNavigateLaterMessage = WM_APP + 0x4B3;

  void resize(const RECT& area);
  // Gives the page the keyboard, as a click into it would.
  void focus();
  // Keys the page handles itself (Tab between its links, Delete in its fields); true when taken.
  bool translateAccelerator(MSG& message);
  // Where the browser's events go; tests raise events there the way the browser does.
  IDispatch* eventSink() const;

 private:
  Win32WebBrowserHost() = default;
  bool start(HWND window, BeforeNavigate beforeNavigate);

  HWND window_ = nullptr;
  ComPtr<Win32WebBrowserSite> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPoint> events_;
  DWORD eventsCookie_ = 0;
};

// The one OLE initialisation of the GUI thread, the first time a browser is wanted.  False when
// the thread already runs COM in a way in-place controls cannot use (the multithreaded model).
bool ensureOleInitialized();

}  // namespace k3
