#pragma once
// Delivers to one chat window the way a person would: brings it to the front, pastes through
// the clipboard, presses the send keys and empties the input box.  The message is only
// promised on the clipboard, and the user's clipboard comes back only once the chat window
// has read it, so a slow messenger never pastes the user's own content; a paste not read in
// time gets no send key.  Keys are pressed only while the target is the foreground window,
// so they never land in another program, and a window whose program stopped answering is
// left alone before anything waits for it.
#include <initializer_list>
#include <optional>
#include <string>

#include "groupsend/DeliveryResult.h"
#include "platform/DesktopWindows.h"

namespace k3 {

// Virtual-key codes.
inline constexpr int kKeyControl = 17;
inline constexpr int kKeyV = 86;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyBackspace = 8;

// The longest a chat window may take to read a paste.
inline constexpr int kPasteReadBoundMs = 5000;
// How long the user's clipboard is tried again while another program holds the clipboard, and
// how often.
inline constexpr int kRestoreBoundMs = 5000;
inline constexpr int kRestoreRetryMs = 500;

class ChatWindow {
 public:
  explicit ChatWindow(DesktopWindows& desktop) : desktop_(&desktop) {}

  void setWindow(WindowHandle window) {
    target_ = window;
    piecesSent_ = 0;
  }
  // Each piece between split markers is pasted and sent as a message of its own; the first
  // failure ends the delivery.
  DeliveryResult sendText(const std::string& message);
  // One picture pasted and sent; an empty one only brings the target to the front.
  DeliveryResult sendPicture(const PictureData& picture);
  // Pieces (or the picture) sent to the current target since setWindow.
  int piecesSent() const { return piecesSent_; }
  // False while the user's clipboard could not be put back after a paste (another program
  // held the clipboard past every retry).  Then the next paste, to this or another target,
  // puts back that content rather than what it finds on the clipboard, and may yet succeed.
  bool clipboardRestored() const { return !unrestored_; }

 private:
  // Raises the target and makes it the foreground window.
  DeliveryResult activate();
  // Why the target is not the foreground window now; sent when it is.
  DeliveryResult whyNotInFront();
  // Presses the keys in order and releases them in the same order, if the target is in front.
  DeliveryResult press(std::initializer_list<int> keys);
  // The offered paste goes into the target and is sent; the user's clipboard comes back.
  DeliveryResult pasteAndSend(const ClipboardSnapshot& saved);
  // What a paste must put back: the user's content not yet put back, or the clipboard's now.
  std::optional<ClipboardSnapshot> userClipboard();
  // Puts the user's content back, trying again while another program holds the clipboard;
  // content another program put there meanwhile is newer and stays.
  void giveBackClipboard(const ClipboardSnapshot& saved);

  DesktopWindows* desktop_;
  WindowHandle target_ = 0;
  int piecesSent_ = 0;
  std::optional<ClipboardSnapshot> unrestored_;
};

}  // namespace k3
