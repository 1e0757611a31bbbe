#pragma once
// Delivers a group-send message to every chat window the user ticked.
#include <string>

namespace k3 {

// What began a round of delivery.
enum class RoundStart {
  // A draw the main window shows, perhaps seen before (a reload, a service restart): each chat
  // gets at most one delivery per draw.
  newDraw,
  // The user's own start: every ticked chat, at once, counted as its delivery for the draw.
  userStart,
};

class MessageSender {
 public:
  virtual ~MessageSender() = default;
  // The message may hold split markers: each piece is delivered as a message of its own.
  virtual void sendToChecked(const std::string& message) = 0;
};

}  // namespace k3
