#pragma once
// Draws a group-send message as text on a canvas and takes the canvas as one picture, for the
// chats that get the plans as a picture.  The canvas is hidden; its picture is taken all the same.
#include <string>

#include "platform/ControlRef.h"
#include "platform/DesktopWindows.h"

namespace k3 {

class UiToolkit;

inline constexpr int kPictureLineHeight = 19;
inline constexpr int kPictureWidth = 777;
// The canvas's bottom edge: messages of up to 27 lines stay below a window of 477 pixels.
inline constexpr int kPictureBottom = 1000;

class MessagePainter {
 public:
  explicit MessagePainter(UiToolkit& ui) : ui_(&ui) {}

  // The canvas becomes as wide as a picture; what is drawn on it stays until the next message.
  void bindCanvas(ControlRef canvas);
  // The canvas cleared, sized to one line per CR LF-separated line of the message and the
  // message written on it unchanged (split markers too); its picture, or empty without one.
  PictureData paint(const std::string& message);

  ControlRef canvas() const { return canvas_; }

 private:
  UiToolkit* ui_;
  ControlRef canvas_;
};

}  // namespace k3
