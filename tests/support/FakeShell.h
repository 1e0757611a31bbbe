#pragma once
// The default browser in memory: records every address it was asked to open and, like the
// real shell, refuses anything but http: and https: addresses.
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace k3::test {

class FakeShell : public Shell {
 public:
  bool openInBrowser(const std::string& url) override {
    asked.push_back(url);
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (web) opened.push_back(url);
    return web;
  }

  std::vector<std::string> asked;
  std::vector<std::string> opened;
};

}  // namespace k3::test
