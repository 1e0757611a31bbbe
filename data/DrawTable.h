#pragma once
// The recent draws as the service lists them: one row per draw, one column per field.
#include <string>
#include <vector>

namespace k3 {

// Rows by columns of texts, 1-based, row-major.
class DrawTable {
 public:
  DrawTable() = default;
  DrawTable(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // A cell outside the table reads as an empty text, so a short row never reads past the end.
  const std::string& cell(int row, int column) const;
  // False, and nothing changes, for a cell outside the table.
  bool setCell(int row, int column, std::string text);

  bool operator==(const DrawTable&) const = default;

 private:
  bool contains(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::string> cells_;
};

}  // namespace k3
