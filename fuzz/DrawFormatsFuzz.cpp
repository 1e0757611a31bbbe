// The client's three draw formats alone: the recent-draws reply, the newest-draw items and
// the newest-issue text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/DrawFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  k3::DrawTable table;
  const std::string recent = k3::extractRecentDrawsText(text);
  if (recent.size() > text.size()) std::abort();
  k3::buildDrawTable(recent, table);
  k3::buildDrawTable(text, table);
  for (int row = -1; row <= table.rows() + 1; ++row) k3::drawRecordFromRow(table, row);

  const auto items = k3::splitNewestDrawItems(text);
  k3::DrawPair pair;
  if (k3::fillDrawPair(items, pair) != (items.size() == 8)) std::abort();
  k3::newestIssueNames(text, pair.latest);
  return 0;
}
