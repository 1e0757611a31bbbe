#pragma once
// The clipboard in memory; a test can make it busy, as when another program holds it open.
#include <optional>
#include <string>

#include "platform/Desktop.h"

namespace k3::test {

class FakeClipboard : public Clipboard {
 public:
  bool setText(const std::string& text) override {
    ++writes;
    if (busy) return false;
    content = text;
    return true;
  }
  std::optional<std::string> text() override { return content; }

  std::optional<std::string> content;
  bool busy = false;
  int writes = 0;
};

}  // namespace k3::test
