#pragma once
// Draw histories as text files: one draw a line, "prefix|+|issue|+|time|+|numbers|+|value",
// newest first, UTF-8.  Every line is checked, so that no plan is graded against a draw that
// cannot have happened.
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

struct DrawLinesResult {
  DrawHistory history;  // newest first, GBK texts
  std::string error;    // UTF-8, naming the line; empty when every line was read
};

// A line is refused unless its prefix is a date (YYYYMMDD), its issue is 001..082, its numbers
// are three dice 1..6 and its value their sum, and it is older than every line before it (so
// no issue comes twice).  An empty record (no numbers, value 0) is kept, as the program keeps
// it.  A text without any draw is refused too.
DrawLinesResult parseDrawLines(const std::string& utf8Text);

// At most `limit` characters of a UTF-8 line, "..." after a cut, with control characters and
// broken UTF-8 shown as "?", for messages that quote the line.
std::string lineExcerpt(const std::string& utf8Line, std::size_t limit = 80);

}  // namespace k3
