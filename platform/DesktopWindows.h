#pragma once
// The other programs' windows on the desktop, as the group send meets them: the top-level
// windows with their classes and titles, the foreground window, synthesised key presses, the
// clipboard (text, a picture, and a copy of everything on it), and the blocking waits that
// pace a delivery.  Window titles are UTF-16 as the system gives them (a group's name may hold
// any character); other texts are GBK.  Every wait goes through here, so tests run without one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k3 {

// A window handle as a 32-bit value: Windows keeps window handles within 32 bits in 32- and
// 64-bit processes alike, so one fits the integer value of a check-list item.  0 is none.
using WindowHandle = std::int32_t;

struct TopLevelWindow {
  WindowHandle handle = 0;
  std::string className;  // GBK
  std::u16string title;   // the whole title
  // The image name of the program that owns it ("QQ.exe"), GBK; "" when it cannot be read.
  std::string processName;
  bool visible = true;
  bool toolWindow = false;  // a floating tool bar or pop-up, never on the taskbar
  bool ownProgram = false;  // a window of this program itself
};

// An image file held in memory (a BMP file from a canvas); empty for none.
using PictureData = std::vector<std::uint8_t>;

// Everything the clipboard held, format by format, in the order the owner offered them.
struct ClipboardFormatData {
  std::uint32_t format = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const ClipboardFormatData&, const ClipboardFormatData&) = default;
};
struct ClipboardSnapshot {
  std::vector<ClipboardFormatData> formats;  // none: the clipboard was empty
  friend bool operator==(const ClipboardSnapshot&, const ClipboardSnapshot&) = default;
};

// A message promised on the clipboard for one chat window's paste (see offerTextForPaste).
enum class PasteOfferState {
  none,              // no promise stands
  waiting,           // not read yet
  read,              // the chat window's program has taken it
  taken,             // another program replaced the clipboard's content before the read
  readThenReplaced,  // read, and then another program replaced the clipboard's content
};

// One key going down or up, by virtual-key code.
struct KeyEvent {
  int virtualKey = 0;
  bool down = true;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;

  // --- windows
  // Every top-level window, in the system's order (front to back).
  virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
  // The current title; "" for a window that is gone.
  virtual std::u16string windowTitle(WindowHandle window) = 0;
  // True while the handle names a window.
  virtual bool isWindow(WindowHandle window) = 0;
  // Puts the window on top of the window order.
  virtual void bringToTop(WindowHandle window) = 0;
  // Asks the system to make the window the foreground window; true when it is now.
  virtual bool setForeground(WindowHandle window) = 0;
  virtual WindowHandle foregroundWindow() = 0;
  // The window with the keyboard focus in the foreground window's thread; 0 for none.
  virtual WindowHandle focusWindowOfForeground() = 0;
  // False for a window whose program has stopped answering messages: the system counts it
  // hung, or it does not answer within a short bound.  Never blocks for long.
  virtual bool isResponding(WindowHandle window) = 0;
  // The top-level window that holds a window (a child's outermost parent, a top-level window
  // itself); 0 for none.
  virtual WindowHandle topLevelWindowOf(WindowHandle window) = 0;
  // A top-level window as topLevelWindows describes it; nullopt when it is gone.
  virtual std::optional<TopLevelWindow> describeWindow(WindowHandle window) = 0;
  // The desktop: the window behind all others, which holds every top-level window.
  virtual WindowHandle desktopWindow() = 0;

  // --- keyboard: the events go to whichever window has the focus, in one uninterrupted run
  virtual bool sendKeys(const std::vector<KeyEvent>& events) = 0;

  // --- clipboard; each call opens and closes it, false or nullopt when it stays busy
  virtual std::optional<std::string> clipboardText() = 0;
  virtual bool setClipboardText(const std::string& text) = 0;
  // Replaces the clipboard's content by the picture as a bitmap, opened with `owner` (our own
  // window when 0 or gone).  False for data that is no picture.
  virtual bool setClipboardPicture(const PictureData& picture, WindowHandle owner) = 0;
  // A copy of every format the clipboard holds that can be put back.
  virtual std::optional<ClipboardSnapshot> saveClipboard() = 0;
  // Replaces the clipboard's content by the snapshot's (an empty snapshot empties it) and ends
  // any paste offer.  False when a format was refused, or when the clipboard stays busy: then
  // nothing changed and the offer stands, so content another program puts there meanwhile is
  // still seen (PasteOfferState::taken, readThenReplaced).
  virtual bool restoreClipboard(const ClipboardSnapshot& snapshot) = 0;

  // --- paste offers: the clipboard announces a text or a picture but holds nothing yet; the
  // content is handed over the moment a program asks for it, which tells us exactly when the
  // chat window has read its paste.  Until armPasteOffer, and for any program but the one of
  // `reader`, a read is refused (a clipboard viewer must not use up the signal); so is a read
  // whose program cannot be known (the clipboard opened without a window).
  virtual bool offerTextForPaste(const std::string& text, WindowHandle reader) = 0;
  // False for data that is no picture.
  virtual bool offerPictureForPaste(const PictureData& picture, WindowHandle reader) = 0;
  // The paste keys come next: from now on the reader's read is served and counted.
  virtual void armPasteOffer() = 0;
  virtual PasteOfferState pasteOfferState() = 0;

  // --- time: blocks the thread; no window events run meanwhile
  virtual void wait(int milliseconds) = 0;
};

}  // namespace k3
