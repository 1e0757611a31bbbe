#pragma once
// The desktop in memory, for unit tests of the group send: top-level windows that the test
// opens, retitles and closes; a foreground window; a clipboard of numbered formats; waits that
// only add up.  Every window stands in for a program with one input box that acts on keys as
// a messenger does: Ctrl+V pastes the clipboard, the send key (Ctrl+Enter or Enter) sends the
// box, the other one adds a line break, Ctrl+A then Backspace empties the box.  Keys reach the
// foreground window only, whatever window that is.
//
// A paste offer is read when Ctrl+V reaches its reader after it was armed; a window may take
// its paste late (`pasteDelayMs`, counted in waits) and then pastes whatever the clipboard
// holds at that moment, as a busy messenger does.  A hung window takes no key and answers
// nothing.
//
// Every action is logged in order, one line each ("raise 0x...", "wait 100", "down ctrl", ...),
// so a test can check a whole sequence; queries are not logged.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/DesktopWindows.h"
#include "text/Gbk.h"

namespace k3::test {

// The fake clipboard's formats; a test may put any other number there too (a file list...).
inline constexpr std::uint32_t kTextFormat = 1;     // the GBK text
inline constexpr std::uint32_t kPictureFormat = 2;  // the picture data
inline constexpr std::uint32_t kFileListFormat = 15;

struct FakeDesktopWindow {
  WindowHandle handle = 0;
  std::string className;
  std::u16string title;
  std::string processName;  // the owning program's image name
  bool visible = true;
  bool toolWindow = false;
  bool open = true;
  bool refusesForeground = false;  // the system will not bring it to the front
  bool sendsOnControlEnter = true;
  std::string input;  // the input box
  bool allSelected = false;
  std::vector<std::string> sent;    // messages sent from the box, oldest first
  int keysReceived = 0;             // key downs while it was the foreground window
  int pasteDelayMs = 0;             // how long after Ctrl+V it reads the clipboard; < 0: never
  bool readsWithoutWindow = false;  // its program opens the clipboard without naming a window
  bool hung = false;                // its program stopped answering
  bool ownProgram = false;          // a window of the program under test
  WindowHandle parent = 0;          // a child window's parent; 0 for a top-level window
};

inline std::string hexHandle(WindowHandle handle) {
  std::ostringstream text;
  text << "0x" << std::hex << static_cast<std::uint32_t>(handle);
  return text.str();
}

// What the box holds after a picture is pasted.
inline std::string pastedPicture(const PictureData& picture) {
  return "<picture " + std::string(picture.begin(), picture.end()) + ">";
}

inline ClipboardSnapshot textClipboard(const std::string& text) {
  return {{{kTextFormat, std::vector<std::uint8_t>(text.begin(), text.end())}}};
}

class FakeDesktopWindows : public DesktopWindows {
 public:
  // --- the desktop the test sets up
  // A new window at the end of the enumeration order; handles are distinct 32-bit values,
  // some with the top bit set as real ones may have.
  // A GBK title, or a UTF-16 one for characters GBK lacks.
  WindowHandle openWindow(const std::string& className, const std::string& title) {
    return openWindow(className, gbkToUtf16(title));
  }
  WindowHandle openWindow(const std::string& className, const std::u16string& title) {
    nextHandle_ += 0x1C;
    const auto handle = static_cast<WindowHandle>(nextHandle_);
    FakeDesktopWindow window;
    window.handle = handle;
    window.className = className;
    window.title = title;
    windows_.push_back(window);
    return handle;
  }
  // A window of the program with that image name.
  WindowHandle openWindowOf(const std::string& processName, const std::string& className, const std::u16string& title) {
    const WindowHandle handle = openWindow(className, title);
    at(handle).processName = processName;
    return handle;
  }
  // A control inside another window (a child window): never listed as a top-level window.
  WindowHandle openChildWindow(WindowHandle parent, const std::string& className) {
    const WindowHandle handle = openWindow(className, std::u16string());
    at(handle).parent = parent;
    return handle;
  }
  // The desktop, the window behind all others.
  static constexpr WindowHandle kDesktop = 0x10010;
  void close(WindowHandle handle) {
    if (FakeDesktopWindow* window = find(handle)) window->open = false;
    if (foreground_ == handle) foreground_ = 0;
  }
  void retitle(WindowHandle handle, const std::string& title) { at(handle).title = gbkToUtf16(title); }
  void retitle(WindowHandle handle, const std::u16string& title) { at(handle).title = title; }
  FakeDesktopWindow& at(WindowHandle handle) {
    FakeDesktopWindow* window = find(handle);
    if (!window) throw std::out_of_range("no such fake window");
    return *window;
  }
  // The user brings a window to the front.
  void focus(WindowHandle handle) { foreground_ = handle; }

  // --- DesktopWindows
  std::vector<TopLevelWindow> topLevelWindows() override {
    std::vector<TopLevelWindow> list;
    for (const FakeDesktopWindow& window : windows_) {
      if (window.open && window.parent == 0) list.push_back(describe(window));
    }
    return list;
  }
  WindowHandle topLevelWindowOf(WindowHandle handle) override {
    if (handle == kDesktop) return kDesktop;
    const FakeDesktopWindow* window = live(handle);
    while (window && window->parent != 0) window = live(window->parent);
    return window ? window->handle : 0;
  }
  std::optional<TopLevelWindow> describeWindow(WindowHandle handle) override {
    const FakeDesktopWindow* window = live(handle);
    if (!window) return std::nullopt;
    return describe(*window);
  }
  WindowHandle desktopWindow() override { return kDesktop; }
  std::u16string windowTitle(WindowHandle handle) override {
    const FakeDesktopWindow* window = live(handle);
    return window ? window->title : std::u16string();
  }
  bool isWindow(WindowHandle handle) override { return live(handle) != nullptr; }
  void bringToTop(WindowHandle handle) override { log.push_back("raise " + hexHandle(handle)); }
  bool setForeground(WindowHandle handle) override {
    log.push_back("foreground " + hexHandle(handle));
    const FakeDesktopWindow* window = live(handle);
    if (window && !window->refusesForeground) foreground_ = handle;
    return foreground_ == handle;
  }
  WindowHandle foregroundWindow() override { return foreground_; }
  // The focus is the foreground window's input box, which has a handle of its own.
  WindowHandle focusWindowOfForeground() override { return foreground_ ? focusOf(foreground_) : 0; }
  bool isResponding(WindowHandle handle) override {
    const FakeDesktopWindow* window = live(handle);
    return window && !window->hung;
  }
  static WindowHandle focusOf(WindowHandle window) {
    return static_cast<WindowHandle>(static_cast<std::uint32_t>(window) + 4);
  }

  bool sendKeys(const std::vector<KeyEvent>& events) override {
    if (refuseKeys) return false;
    for (const KeyEvent& event : events) {
      log.push_back(std::string(event.down ? "down " : "up ") + keyName(event.virtualKey));
      if (!event.down) {
        keysDown_.erase(event.virtualKey);
        continue;
      }
      keysDown_.insert(event.virtualKey);
      if (FakeDesktopWindow* window = live(foreground_); window && window->hung) {
        continue;  // queued, never read
      } else if (window) {
        ++window->keysReceived;
        typeInto(*window, event.virtualKey);
      } else {
        ++keysToNoWindow;
      }
    }
    return true;
  }

  std::optional<std::string> clipboardText() override {
    if (clipboardBusy) return std::nullopt;
    const std::vector<std::uint8_t>* text = clipboardFormat(kTextFormat);
    if (!text) return std::nullopt;
    return std::string(text->begin(), text->end());
  }
  bool setClipboardText(const std::string& text) override {
    log.push_back("clipboard text " + text);
    offer_ = {};
    if (clipboardBusy || refuseText) return false;
    clipboard = textClipboard(text);
    return true;
  }
  bool setClipboardPicture(const PictureData& picture, WindowHandle owner) override {
    log.push_back("clipboard picture, owner " + hexHandle(owner));
    pictureOwners.push_back(owner);
    offer_ = {};
    if (clipboardBusy || picture.empty()) return false;
    clipboard = {{{kPictureFormat, picture}}};
    return true;
  }
  std::optional<ClipboardSnapshot> saveClipboard() override {
    log.push_back("save clipboard");
    if (clipboardBusy) return std::nullopt;
    return clipboard;
  }
  bool restoreClipboard(const ClipboardSnapshot& snapshot) override {
    log.push_back("restore clipboard");
    if (clipboardBusy) return false;
    offer_ = {};
    clipboard = snapshot;
    return true;
  }

  bool offerTextForPaste(const std::string& text, WindowHandle reader) override {
    log.push_back("offer text " + text);
    return offer(textClipboard(text), reader, !refuseText);
  }
  bool offerPictureForPaste(const PictureData& picture, WindowHandle reader) override {
    log.push_back("offer picture");
    return offer({{{kPictureFormat, picture}}}, reader, !picture.empty());
  }
  void armPasteOffer() override {
    log.push_back("arm paste offer");
    offer_.armed = true;
  }
  PasteOfferState pasteOfferState() override { return offer_.state; }

  // Another program (or the user) copies something: a standing offer is gone.
  void anotherProgramCopies(const std::string& text) {
    clipboard = textClipboard(text);
    if (offer_.state == PasteOfferState::waiting) offer_.state = PasteOfferState::taken;
    if (offer_.state == PasteOfferState::read) offer_.state = PasteOfferState::readThenReplaced;
  }
  // A program reads the clipboard, opening it with the window `opener` (0: without a window,
  // as clipboard tools often do); what it got, nullopt when refused.  A standing offer gives
  // its content only to its reader's window once armed, and so learns it was read: a reader
  // that names no window cannot be told from a clipboard tool.
  std::optional<ClipboardSnapshot> programReads(WindowHandle opener) {
    if (offer_.state == PasteOfferState::waiting) {
      if (!offer_.armed || opener == 0 || opener != offer_.reader) return std::nullopt;
      offer_.state = PasteOfferState::read;
    }
    return clipboard;
  }

  void wait(int milliseconds) override {
    log.push_back("wait " + std::to_string(milliseconds));
    waitedMs += milliseconds;
    // Late pastes, in the order their keys came.
    for (auto paste = latePastes_.begin(); paste != latePastes_.end();) {
      if (paste->second > waitedMs) {
        ++paste;
        continue;
      }
      if (FakeDesktopWindow* window = live(paste->first); window && !window->hung) pasteInto(*window);
      paste = latePastes_.erase(paste);
    }
    if (duringWait) duringWait(milliseconds);
  }

  const std::vector<std::uint8_t>* clipboardFormat(std::uint32_t format) const {
    for (const ClipboardFormatData& data : clipboard.formats) {
      if (data.format == format) return &data.bytes;
    }
    return nullptr;
  }

  static std::string keyName(int virtualKey) {
    static const std::map<int, std::string> names{{17, "ctrl"}, {86, "v"}, {13, "enter"}, {65, "a"}, {8, "backspace"}};
    const auto name = names.find(virtualKey);
    return name != names.end() ? name->second : std::to_string(virtualKey);
  }

  // --- what the test sets and reads
  ClipboardSnapshot clipboard;
  bool clipboardBusy = false;
  bool refuseText = false;
  bool refuseKeys = false;
  std::function<void(int)> duringWait;  // the user or the system acting during a wait
  std::vector<std::string> log;
  std::vector<WindowHandle> pictureOwners;
  int waitedMs = 0;
  int keysToNoWindow = 0;

 private:
  FakeDesktopWindow* find(WindowHandle handle) {
    for (FakeDesktopWindow& window : windows_) {
      if (window.handle == handle) return &window;
    }
    return nullptr;
  }
  static TopLevelWindow describe(const FakeDesktopWindow& window) {
    return {window.handle,  window.className,  window.title,     window.processName,
            window.visible, window.toolWindow, window.ownProgram};
  }
  FakeDesktopWindow* live(WindowHandle handle) {
    FakeDesktopWindow* window = handle != 0 ? find(handle) : nullptr;
    return window && window->open ? window : nullptr;
  }

  struct Offer {
    WindowHandle reader = 0;
    bool armed = false;
    PasteOfferState state = PasteOfferState::none;
  };

  bool offer(const ClipboardSnapshot& content, WindowHandle reader, bool accepted) {
    offer_ = {};
    if (clipboardBusy || !accepted) return false;
    clipboard = content;
    offer_ = {reader, false, PasteOfferState::waiting};
    return true;
  }

  // The window reads the clipboard for its paste.
  void pasteInto(FakeDesktopWindow& window) {
    if (!programReads(window.readsWithoutWindow ? 0 : window.handle)) return;
    if (const std::vector<std::uint8_t>* text = clipboardFormat(kTextFormat)) {
      window.input.append(text->begin(), text->end());
    } else if (const std::vector<std::uint8_t>* picture = clipboardFormat(kPictureFormat)) {
      window.input += pastedPicture(*picture);
    }
  }

  void typeInto(FakeDesktopWindow& window, int key) {
    const bool control = keysDown_.count(17) > 0;
    switch (key) {
      case 17:
        return;
      case 86:
        if (control) {
          if (window.pasteDelayMs == 0) {
            pasteInto(window);
          } else if (window.pasteDelayMs > 0) {
            latePastes_.emplace_back(window.handle, waitedMs + window.pasteDelayMs);
          }
        } else {
          window.input += 'v';
        }
        break;
      case 13:
        if (control == window.sendsOnControlEnter) {
          // A messenger sends the box without the line breaks at its end, and nothing when empty.
          std::string message = window.input;
          while (message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0)
            message.resize(message.size() - 2);
          if (!message.empty()) window.sent.push_back(message);
          window.input.clear();
        } else {
          window.input += "\r\n";
        }
        break;
      case 65:
        if (control) {
          window.allSelected = true;
          return;
        }
        window.input += 'a';
        break;
      case 8:
        if (window.allSelected) {
          window.input.clear();
        } else if (!window.input.empty()) {
          window.input.pop_back();
        }
        break;
      default:
        break;
    }
    window.allSelected = false;
  }

  std::vector<FakeDesktopWindow> windows_;
  std::uint32_t nextHandle_ = 0x7FFFFF80;  // the first handles cross into the top bit
  WindowHandle foreground_ = 0;
  std::set<int> keysDown_;
  Offer offer_;
  std::vector<std::pair<WindowHandle, int>> latePastes_;  // window, when it reads (waitedMs)
};

}  // namespace k3::test
