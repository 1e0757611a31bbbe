#pragma once
// Message boxes, the only way the program reports to the user.  Texts are GBK.
#include <string>

namespace k3 {

enum class MessageIcon { None, Information, Error };
enum class MessageButtons { Ok, OkCancel, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box modally and returns the button chosen (Cancel when it was closed).
  virtual MessageAnswer show(const std::string& text, MessageButtons buttons, MessageIcon icon) = 0;

  void inform(const std::string& text) { show(text, MessageButtons::Ok, MessageIcon::Information); }
  void reportError(const std::string& text) { show(text, MessageButtons::Ok, MessageIcon::Error); }
};

}  // namespace k3
