#include "groupsend/MessagePainter.h"

#include "text/GbkString.h"
#include "platform/UiToolkit.h"

namespace k3 {
namespace {

constexpr char kLineEnd[] = "\r\n";

int lineCount(const std::string& message) {
  int lines = 1;
  for (std::size_t at = gbkFind(message, kLineEnd); at != kNotFound; at = gbkFind(message, kLineEnd, at + 2)) ++lines;
  return lines;
}

}  // namespace

void MessagePainter::bindCanvas(ControlRef canvas) {
  canvas_ = canvas;
  Rect bounds = ui_->bounds(canvas_);
  bounds.width = kPictureWidth;
  ui_->setBounds(canvas_, bounds);
  // Drawn and taken unseen: a long message would otherwise reach up into the window and
  // cover its controls, the stop button among them.
  ui_->setVisible(canvas_, false);
}

PictureData MessagePainter::paint(const std::string& message) {
  if (canvas_.isNull() || !ui_->windowExists(canvas_.window)) return {};
  ui_->clearCanvas(canvas_);
  const int height = lineCount(message) * kPictureLineHeight;
  Rect bounds = ui_->bounds(canvas_);
  bounds.top = kPictureBottom - height;
  bounds.width = kPictureWidth;
  bounds.height = height;
  ui_->setBounds(canvas_, bounds);
  ui_->drawCanvasLines(canvas_, gbkSplit(message, kLineEnd), kPictureLineHeight);
  return ui_->canvasPicture(canvas_);
}

}  // namespace k3
