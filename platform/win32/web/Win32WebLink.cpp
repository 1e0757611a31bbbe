/*
 * Shows a page address as something to click where no browser control is hosted. create picks a
 * SysLink when allowed and available, otherwise an owner-drawn button, and both start hidden.
 * setAddress puts the caption and the address into the window text and shows or hides the control.
 * The parent then passes its notifications to isActivation and, for the button, its WM_DRAWITEM to
 * draw, which paints the caption in link colours above the address. setFont keeps the caller's
 * font and an underlined copy of it for the button's caption.
 */
#include "platform/win32/web/Win32WebLink.h"

#include <commctrl.h>

#include "platform/win32/base/Win32Error.h"

namespace k3 {

const wchar_t kWebLinkCaption[] = L"在浏览器中打开走势页面";

namespace {

// No WS_VISIBLE: the control stays hidden until setAddress gets a non-empty address.
constexpr DWORD kChildStyle = WS_CHILD | WS_TABSTOP;
// Pixels between the button's caption and the address drawn beneath it.
constexpr int kLineGap = 4;

bool sysLinkRegistered() {
  // Fails where the program runs without common controls 6 (no manifest, or a system too old).
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LINK_CLASS};
  return ::InitCommonControlsEx(&controls) != FALSE;
}

// SysLink reads its text as markup: an address must not open or close a tag of its own.
std::wstring markupSafe(const std::wstring& text) {
  // Percent-encodes only the angle brackets, so "a<b>" becomes "a%3Cb%3E"; the reserve is a lower
  // bound, since each replaced character adds two more.
  std::wstring safe;
  safe.reserve(text.size());
  for (const wchar_t c : text) {
    if (c == L'<') {
      safe += L"%3C";
    } else if (c == L'>') {
      safe += L"%3E";
    } else {
      safe += c;
    }
  }
  return safe;
}

// The usual blue of a link; the system's colours where the user asked for high contrast.  The
// system's "hot-tracking" colour alone is no guide: some systems (Wine) set it to light grey.
COLORREF linkColour(bool pressed) {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  if (::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON)) {
    return ::GetSysColor(pressed ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT);
  }
  return pressed ? RGB(0x00, 0x33, 0x99) : RGB(0x00, 0x66, 0xCC);
}

HFONT underlinedCopy(HFONT font) {
  LOGFONTW face{};
  // Null when there is no font or its description cannot be read, and draw then uses the plain
  // font; a font made here belongs to the caller.
  if (!font || !::GetObjectW(font, sizeof face, &face)) return nullptr;
  face.lfUnderline = TRUE;
  return ::CreateFontIndirectW(&face);
}

}  // namespace

std::unique_ptr<Win32WebLink> Win32WebLink::create(HWND parent, bool allowSysLink, HFONT font) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  HWND hwnd = nullptr;
  Kind kind = Kind::sysLink;
  if (allowSysLink && sysLinkRegistered()) {
    hwnd =
        ::CreateWindowExW(0, WC_LINK, L"", kChildStyle | LWS_NOPREFIX, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
    if (!hwnd) logLastError(L"CreateWindowExW of a SysLink");
  }
  // Reached when SysLink is not allowed, not available, or could not be created.
  if (!hwnd) {
    kind = Kind::button;
    hwnd = ::CreateWindowExW(0, L"BUTTON", L"", kChildStyle | BS_OWNERDRAW, 0, 0, 0, 0, parent, nullptr, instance,
                             nullptr);
    if (!hwnd) {
      logLastError(L"CreateWindowExW of a link button");
      return nullptr;
    }
  }
  std::unique_ptr<Win32WebLink> link(new Win32WebLink(hwnd, kind));
  link->setFont(font);
  return link;
}

Win32WebLink::~Win32WebLink() {
  // The window may already be gone, destroyed along with its parent.
  if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void Win32WebLink::setAddress(const std::wstring& url) {
  address_ = url;
  std::wstring text;
  if (!url.empty()) {
    // In the SysLink only the caption between the tags is clickable, with the address as plain
    // text on the next line; the button's window text carries the same words for screen readers,
    // while draw paints from the caption and address_.
    text = kind_ == Kind::sysLink ? L"<a>" + std::wstring(kWebLinkCaption) + L"</a>\n" + markupSafe(url)
                                  : std::wstring(kWebLinkCaption) + L"\n" + url;
  }
  ::SetWindowTextW(hwnd_, text.c_str());
  ::ShowWindow(hwnd_, url.empty() ? SW_HIDE : SW_SHOWNA);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32WebLink::setFont(HFONT font) {
  font_ = font;
  underlined_.reset(underlinedCopy(font));
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

bool Win32WebLink::isActivation(UINT message, WPARAM wParam, LPARAM lParam) const {
  // A link without an address is hidden and never counts as activated.
  if (address_.empty()) return false;
  if (message == WM_NOTIFY && kind_ == Kind::sysLink) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    return header && header->hwndFrom == hwnd_ && (header->code == NM_CLICK || header->code == NM_RETURN);
  }
  if (message == WM_COMMAND && kind_ == Kind::button) {
    return reinterpret_cast<HWND>(lParam) == hwnd_ && HIWORD(wParam) == BN_CLICKED;
  }
  return false;
}

bool Win32WebLink::draw(const DRAWITEMSTRUCT& item) const {
  if (item.hwndItem != hwnd_ || kind_ != Kind::button) return false;
  const HDC dc = item.hDC;
  RECT area = item.rcItem;
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_WINDOW));
  if (address_.empty()) return true;
  ::SetBkMode(dc, TRANSPARENT);

  RECT line = area;
  {
    // The DT_CALCRECT pass shrinks line to the caption's extent, so the focus rectangle hugs the
    // caption and the address starts just below it; the block ends the underlined font's selection
    // before the plain one is selected.
    Selection font(dc, underlined_ ? underlined_.get() : font_);
    ::SetTextColor(dc, linkColour((item.itemState & ODS_SELECTED) != 0));
    ::DrawTextW(dc, kWebLinkCaption, -1, &line, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    ::DrawTextW(dc, kWebLinkCaption, -1, &line, DT_SINGLELINE | DT_NOPREFIX);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT focus = line;
    ::InflateRect(&focus, 2, 1);
    ::DrawFocusRect(dc, &focus);
  }
  // With a caption 16 pixels tall at top 0, the address starts at 20.
  RECT rest{area.left, line.bottom + kLineGap, area.right, area.bottom};
  Selection font(dc, font_);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  // Addresses have no spaces to wrap at: break them anywhere rather than cut them off.
  ::DrawTextW(dc, address_.c_str(), static_cast<int>(address_.size()), &rest,
              DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  return true;
}

}  // namespace k3
