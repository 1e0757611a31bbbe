#pragma once
// The desktop's windows, the keyboard, the clipboard and the waits of the group send, on
// Windows.  Titles and class names are read through the wide APIs; titles stay UTF-16, class
// names are converted to GBK.
#include <windows.h>

#include "platform/DesktopWindows.h"
#include "platform/win32/clipboard/Win32Clipboard.h"
#include "platform/win32/clipboard/Win32ClipboardOffer.h"

namespace k3 {

// Window handles carry 32 significant bits in 32- and 64-bit processes (what HandleToLong
// and LongToHandle rely on), so the round trip through WindowHandle is exact.
inline WindowHandle toWindowHandle(HWND window) { return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(window)); }
inline HWND toHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(window)); }

class Win32DesktopWindows : public DesktopWindows {
 public:
  Win32DesktopWindows() = default;
  Win32DesktopWindows(const Win32DesktopWindows&) = delete;
  Win32DesktopWindows& operator=(const Win32DesktopWindows&) = delete;

  std::vector<TopLevelWindow> topLevelWindows() override;
  std::u16string windowTitle(WindowHandle window) override;
  bool isWindow(WindowHandle window) override;
  void bringToTop(WindowHandle window) override;
  bool setForeground(WindowHandle window) override;
  WindowHandle foregroundWindow() override;
  WindowHandle focusWindowOfForeground() override;
  bool isResponding(WindowHandle window) override;
  WindowHandle topLevelWindowOf(WindowHandle window) override;
  std::optional<TopLevelWindow> describeWindow(WindowHandle window) override;
  WindowHandle desktopWindow() override;

  bool sendKeys(const std::vector<KeyEvent>& events) override;

  std::optional<std::string> clipboardText() override;
  bool setClipboardText(const std::string& text) override;
  bool setClipboardPicture(const PictureData& picture, WindowHandle owner) override;
  std::optional<ClipboardSnapshot> saveClipboard() override;
  bool restoreClipboard(const ClipboardSnapshot& snapshot) override;

  bool offerTextForPaste(const std::string& text, WindowHandle reader) override;
  bool offerPictureForPaste(const PictureData& picture, WindowHandle reader) override;
  void armPasteOffer() override { offer_.arm(); }
  PasteOfferState pasteOfferState() override { return offer_.state(); }
  // The bytes the standing paste offer keeps of its content (none once it is over).
  std::size_t pasteOfferHeldBytes() const { return offer_.heldBytes(); }

  void wait(int milliseconds) override;

 private:
  Win32Clipboard text_;
  // Owns the paste offers and what the snapshots put back: a clipboard emptied without an
  // owner window refuses new data.
  Win32ClipboardOffer offer_;
};

}  // namespace k3
