#pragma once
// Delivers a group-send message to every chat window the user ticked.
#include <string>

namespace k3 {

class MessageSender {
 public:
  virtual ~MessageSender() = default;
  // The message may hold split markers: each piece is delivered as a message of its own.
  virtual void sendToChecked(const std::string& message) = 0;
};

}  // namespace k3
