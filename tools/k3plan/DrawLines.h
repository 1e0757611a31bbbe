#pragma once
// Draw histories as text files: one draw a line, "prefix|+|issue|+|time|+|numbers|+|value",
// newest first, UTF-8.
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

struct DrawLinesResult {
  DrawHistory history;  // newest first, GBK texts
  std::string error;    // UTF-8, naming the line; empty when every line was read
};

DrawLinesResult parseDrawLines(const std::string& utf8Text);

}  // namespace k3
