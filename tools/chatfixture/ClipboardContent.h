#pragma once
// What Ctrl+V takes from the clipboard: text, or a picture of which only the size matters
// here.  Whichever of the two the clipboard's owner offered first wins, as it names the form
// it meant.
#include <windows.h>

#include <optional>
#include <string>

namespace chatfixture {

struct ClipboardContent {
  enum class Kind { nothing, text, picture };
  Kind kind = Kind::nothing;
  std::wstring text;
  int width = 0;
  int height = 0;
};

// Empty when the clipboard stays busy.
std::optional<ClipboardContent> readClipboardForPaste(HWND opener);

}  // namespace chatfixture
