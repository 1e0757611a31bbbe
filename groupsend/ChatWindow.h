#pragma once
// Delivers to one chat window the way a person would: brings it to the front, pastes through
// the clipboard, presses the send keys and empties the input box.  Keys are pressed only while
// the target is still the foreground window, so they never land in another program, and the
// user's clipboard is put back as it was after every paste.
#include <initializer_list>
#include <string>

#include "platform/DesktopWindows.h"

namespace k3 {

// Virtual-key codes.
inline constexpr int kKeyControl = 17;
inline constexpr int kKeyV = 86;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyBackspace = 8;

class ChatWindow {
 public:
  explicit ChatWindow(DesktopWindows& desktop) : desktop_(&desktop) {}

  void setWindow(WindowHandle window) { target_ = window; }
  // Each piece between split markers is pasted and sent as a message of its own.  False when
  // the target was gone or left the foreground before every piece was sent.
  bool sendText(const std::string& message);
  // One picture pasted and sent; an empty one only brings the target to the front.
  bool sendPicture(const PictureData& picture);

 private:
  // Raises the target and makes it the foreground window; false when it is gone or another
  // window stays in front.
  bool activate();
  bool inFront();
  // Presses the keys in order and releases them in the same order, if the target is in front.
  bool press(std::initializer_list<int> keys);
  // What is on the clipboard now goes into the target and is sent; then `saved` is put back.
  bool pasteAndSend(const ClipboardSnapshot& saved);
  bool putPictureOnClipboard(const PictureData& picture);

  DesktopWindows* desktop_;
  WindowHandle target_ = 0;
};

}  // namespace k3
