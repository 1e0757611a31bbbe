#pragma once
// Message boxes through MessageBoxW, owned by the active window of the program so that they
// are modal to it.
#include <string>

#include "platform/MessageBoxes.h"

namespace k3 {

class Win32MessageBoxes : public MessageBoxes {
 public:
  explicit Win32MessageBoxes(std::string caption);  // GBK, the caption of every box

  MessageAnswer show(const std::string& text, MessageButtons buttons, MessageIcon icon) override;

 private:
  std::wstring caption_;
};

}  // namespace k3
