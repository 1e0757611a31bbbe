#pragma once
// Opens web addresses in the default browser through the shell.
#include "platform/Desktop.h"

namespace k3 {

class Win32Shell : public Shell {
 public:
  // Only http and https addresses (isWebAddress of the web view): anything else, a file: or
  // a program's path, could start a local program through the shell.
  bool openInBrowser(const std::string& url) override;
};

}  // namespace k3
