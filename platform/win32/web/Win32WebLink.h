#pragma once
// The web view where the system has no browser: a link to the page, opened in the user's own
// browser.  A SysLink control where common controls 6 are there, otherwise an owner-drawn
// button that looks like a link.  Both are tab stops, and their window text is what they show,
// for screen readers.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/base/Win32Owners.h"

namespace k3 {

class Win32WebLink {
 public:
  enum class Kind { sysLink, button };

  // A child of `parent`, which passes on its WM_NOTIFY, WM_COMMAND and WM_DRAWITEM.  Hidden
  // until it has an address.  Null when not even the button can be created.
  static std::unique_ptr<Win32WebLink> create(HWND parent, bool allowSysLink, HFONT font);
  ~Win32WebLink();
  Win32WebLink(const Win32WebLink&) = delete;
  Win32WebLink& operator=(const Win32WebLink&) = delete;

  Kind kind() const { return kind_; }
  HWND hwnd() const { return hwnd_; }
  const std::wstring& address() const { return address_; }
  // An empty address hides the link.
  void setAddress(const std::wstring& url);
  void setFont(HFONT font);

  // Whether the parent's message says that the user clicked the link or pressed Enter on it.
  bool isActivation(UINT message, WPARAM wParam, LPARAM lParam) const;
  // The button's face; false for any other item.
  bool draw(const DRAWITEMSTRUCT& item) const;

 private:
  Win32WebLink(HWND hwnd, Kind kind) : hwnd_(hwnd), kind_(kind) {}

  HWND hwnd_;
  Kind kind_;
  std::wstring address_;
  HFONT font_ = nullptr;
  GdiObject<HFONT> underlined_;
};

// The words the link shows above the address.
extern const wchar_t kWebLinkCaption[];

}  // namespace k3
