#pragma once
// Message boxes for tests: records every box and answers with a preset button.
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"

namespace k3::test {

struct ShownMessage {
  std::string text;
  MessageButtons buttons;
  MessageIcon icon;
};

class RecordingMessageBoxes : public MessageBoxes {
 public:
  MessageAnswer show(const std::string& text, MessageButtons buttons, MessageIcon icon) override {
    shown.push_back({text, buttons, icon});
    return answer;
  }
  std::vector<ShownMessage> shown;
  MessageAnswer answer = MessageAnswer::Ok;
};

}  // namespace k3::test
