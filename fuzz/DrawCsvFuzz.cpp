// k3drawd's CSV import alone.  What it accepts, exported again, imports to the same draws.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "service/store/DrawCsv.h"

using namespace k3::drawd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::array<int, 3> dice{};
  // Dice are checked only when parseNumbers accepts the text, and then each of the three must lie
  // between 1 and 6.
  if (parseNumbers(text, dice)) {
    for (const int die : dice) {
      if (die < 1 || die > 6) std::abort();
    }
  }
  const DrawCsvImport import = parseDrawCsv(text);
  // Only a text imported with no errors is exported and imported again.
  if (!import.errors.empty()) return 0;
  const DrawCsvImport again = parseDrawCsv(formatDrawCsv(import.draws));
  // The exported text must import without errors and give the same number of draws, compared below
  // position by position.
  if (!again.errors.empty() || again.draws.size() != import.draws.size()) std::abort();
  for (std::size_t i = 0; i < import.draws.size(); ++i) {
    const Draw& a = import.draws[i];
    const Draw& b = again.draws[i];
    if (a.prefix != b.prefix || a.issue != b.issue || a.drawTime != b.drawTime || a.dice != b.dice) std::abort();
  }
  return 0;
}
