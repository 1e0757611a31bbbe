#pragma once
// The parts of the desktop outside the program's windows that the main window uses: the
// clipboard and the default browser.
#include <optional>
#include <string>

namespace k3 {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's content by the GBK text; false when the clipboard is busy.
  virtual bool setText(const std::string& text) = 0;
  // The clipboard's text as GBK, nullopt when it holds none.
  virtual std::optional<std::string> text() = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens an http: or https: address in the default browser without waiting; any other
  // address is refused (false): a page must not start local programs.
  virtual bool openInBrowser(const std::string& url) = 0;
};

}  // namespace k3
