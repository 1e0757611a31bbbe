#pragma once
// The main window's web view: the system's web browser control in a child window of ours, or,
// where the system has none, a link that opens the page in the user's default browser.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/base/Win32Owners.h"

namespace k3 {

class Win32WebBrowserHost;
class Win32WebLink;

class Win32WebView {
 public:
  using BeforeNavigate = std::function<bool(const std::wstring& url)>;
  using OpenExternally = std::function<void(const std::wstring& url)>;

  enum class Mode { browser, link, linkButton };

  // What the view may use; the defaults are the program's.  Tests narrow them to reach every
  // mode on one system, and keep the shell out of their runs.
  struct Options {
    bool useBrowser = true;
    // False: the browser control even without an HTML engine behind it (an empty frame).
    bool requireHtmlEngine = true;
    bool useSysLink = true;
    // Gets only web addresses; empty: the shell's "open" (the default browser).
    OpenExternally openExternally;
  };

  // Hosts the system's web browser control in a child window at `place` of `parent`; when no
  // browser control can be created, shows a link to the address instead.  `beforeNavigate` gets
  // every navigation's target address and returns false to cancel it.  Null when not even the
  // child window can be created.
  static std::unique_ptr<Win32WebView> create(HWND parent, const RECT& place, BeforeNavigate beforeNavigate);
  static std::unique_ptr<Win32WebView> create(HWND parent, const RECT& place, BeforeNavigate beforeNavigate,
                                              Options options);

  // The browser goes there (after `beforeNavigate` agreed); the link shows the address and
  // opens it when clicked.  Until the first address the view is blank.
  void navigate(const std::wstring& url);
  // The child window (host or link), for moving, showing, hiding; null once it is destroyed
  // (with its parent, for example).  Its window text is the address the program set.
  HWND hwnd() const;
  Mode mode() const;
  // For the message loop: keys that the page handles itself (Tab between its links, editing
  // keys in its fields).  True when the browser took the message.
  bool translateAccelerator(MSG& message);

  virtual ~Win32WebView();
  Win32WebView(const Win32WebView&) = delete;
  Win32WebView& operator=(const Win32WebView&) = delete;

 private:
  Win32WebView(BeforeNavigate beforeNavigate, OpenExternally openExternally);
  LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void onSize();
  void onPaint();
  void onFont(HFONT font);
  void onLinkActivated();
  void onDestroy();

  HWND hwnd_ = nullptr;
  BeforeNavigate beforeNavigate_;
  OpenExternally openExternally_;
  std::unique_ptr<Win32WebBrowserHost> browser_;
  std::unique_ptr<Win32WebLink> link_;
  GdiObject<HFONT> ownFont_;
  HFONT font_ = nullptr;
  Mode mode_ = Mode::browser;
};

// Only these addresses are handed to the shell: http and https (any case), nothing that could
// break out of the quotes of a browser's command line.  Everything else (file:, javascript:, a
// program's path) could run something instead of showing a page.
bool isWebAddress(std::wstring_view url);

}  // namespace k3
