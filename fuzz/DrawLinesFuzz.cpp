// k3plan's draw-history lines alone, and the excerpt that quotes a refused line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/k3plan/DrawLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const k3::DrawLinesResult result = k3::parseDrawLines(text);
  // A text read without complaint holds at least one draw.
  if (result.error.empty() && result.history.empty()) std::abort();
  const std::size_t limit = size == 0 ? 0 : data[0] % 100;
  const std::string excerpt = k3::lineExcerpt(text, limit);
  if (excerpt.size() > limit * 4 + 3) std::abort();  // a character is at most four bytes
  return 0;
}
