/*
 * Keeps the texts in one flat row-major vector and maps 1-based cells onto it, turning away any
 * cell outside the bounds.
 */
#include "data/DrawTable.h"

#include <cstddef>
#include <utility>

namespace k3 {

// A row or column count that is not positive makes a 0 by 0 table, so the vector size and the
// bounds check always agree.
DrawTable::DrawTable(int rows, int columns)
    : rows_(rows > 0 && columns > 0 ? rows : 0),
      columns_(rows > 0 && columns > 0 ? columns : 0),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

const std::string& DrawTable::cell(int row, int column) const {
  static const std::string kEmpty;
  if (!contains(row, column)) return kEmpty;
  // Row 2, column 3 of a five-column table sits at 1 * 5 + 2 = 7.
  return cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)];
}

bool DrawTable::setCell(int row, int column, std::string text) {
  if (!contains(row, column)) return false;
  cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)] = std::move(text);
  return true;
}

}  // namespace k3
