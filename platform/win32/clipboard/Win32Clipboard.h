#pragma once
// The clipboard as Unicode text.  Another program may hold the clipboard open for a moment,
// so opening it is retried briefly before the operation gives up.
#include <windows.h>

#include "platform/Desktop.h"

namespace k3 {

class Win32Clipboard : public Clipboard {
 public:
  Win32Clipboard();
  ~Win32Clipboard() override;
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;

  bool setText(const std::string& text) override;
  std::optional<std::string> text() override;

 private:
  bool open();
  // Owns what we put on the clipboard: a clipboard emptied without an owner window refuses
  // new data on some systems.
  HWND owner_ = nullptr;
};

}  // namespace k3
