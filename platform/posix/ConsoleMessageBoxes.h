#pragma once
// Message boxes for the command-line tools: the text goes to a console as UTF-8 and nobody
// is asked, so the answer is always the first button.
#include <iosfwd>

#include "platform/MessageBoxes.h"

namespace k3 {

class ConsoleMessageBoxes : public MessageBoxes {
 public:
  ConsoleMessageBoxes();  // writes to standard error
  explicit ConsoleMessageBoxes(std::ostream& out);

  MessageAnswer show(const std::string& text, MessageButtons buttons, MessageIcon icon) override;

 private:
  std::ostream& out_;
};

}  // namespace k3
