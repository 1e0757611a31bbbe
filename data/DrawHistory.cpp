/*
 * Builds a fixed-length, newest-first draw history from table rows and puts each new draw at its
 * front.
 */
#include "data/DrawHistory.h"

#include <algorithm>
#include <cstddef>

#include "data/DrawFormats.h"

namespace k3 {

DrawHistory createDrawHistory(const DrawTable& table, int count) {
  DrawHistory history(static_cast<std::size_t>(std::max(count, 0)));
  // A negative count makes an empty history, and `filled` is then negative, so no row is read.
  const int filled = std::min(table.rows(), count);
  for (int row = 1; row <= filled; ++row) history[row - 1] = drawRecordFromRow(table, row);
  return history;
}

void insertNewestDraw(DrawHistory& history, const DrawRecord& draw) { history.insert(history.begin(), draw); }

}  // namespace k3
