#include "grid/TextMatrix.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

const std::string kEmpty;

std::string number(std::int64_t value) { return std::to_string(value); }

}  // namespace

void 类_文本矩阵操作::reportError(const std::string& message) {
  messageBoxes_->reportError("类_文本矩阵操作:"_gbk + message);
}

void 类_文本矩阵操作::clear() {
  cells_.clear();
  lines_.clear();
  columnCount_ = 0;
  rowCount_ = 0;
  initialised_ = false;
  iterationColumn_ = 0;
  iterationRow_ = 0;
  fixedColumn_ = 0;
  fixedRow_ = 0;
}

bool 类_文本矩阵操作::isInitialised() const { return initialised_; }

bool 类_文本矩阵操作::初始化(const std::string& source, const std::string& columnSeparator,
                             const std::string& rowSeparator, bool padShortRows) {
  clear();
  columnSeparator_ = columnSeparator;
  rowSeparator_ = rowSeparator;

  std::vector<std::string> lines = gbkSplit(source, rowSeparator_);
  for (std::string& line : lines) {
    // An empty line adds no row; it splits into no cells, so it cannot widen the table either.
    if (line.empty()) continue;
    cells_.push_back(gbkSplit(line, columnSeparator_));
    columnCount_ = std::max(columnCount_, static_cast<int>(cells_.back().size()));
    lines_.push_back(std::move(line));
  }
  rowCount_ = static_cast<int>(cells_.size());

  if (!padShortRows) {
    for (const auto& row : cells_) {
      if (static_cast<int>(row.size()) < columnCount_) {
        reportError("初始化:固定列文本矩阵出现列数差异"_gbk);
        initialised_ = false;
        return false;
      }
    }
  }
  initialised_ = true;
  return true;
}

bool 类_文本矩阵操作::初始化_数组(const std::vector<std::string>& texts, int columnCount, bool allowShortLastRow) {
  if (initialised_) {
    reportError("初始化_数组:初始化被重复调用"_gbk);
    return false;
  }
  if (columnCount < 1) {
    reportError("初始化_数组:列数小于1"_gbk);
    return false;
  }
  const std::size_t width = static_cast<std::size_t>(columnCount);
  if (texts.size() % width != 0 && !allowShortLastRow) {
    reportError("初始化_数组:固定列文本矩阵出现列数差异"_gbk);
    return false;
  }
  cells_.clear();
  // Source lines left by a failed text initialisation must not pass for rows of this table.
  lines_.clear();
  for (std::size_t at = 0; at < texts.size(); at += width) {
    cells_.emplace_back(texts.begin() + at, texts.begin() + std::min(at + width, texts.size()));
  }
  columnCount_ = columnCount;
  rowCount_ = static_cast<int>(cells_.size());
  initialised_ = true;
  return true;
}

bool 类_文本矩阵操作::初始化_数组_二维(const TextRows& rows) {
  if (initialised_) {
    reportError("初始化_数组_二维:初始化被重复调用"_gbk);
    return false;
  }
  const bool rectangular =
      !rows.empty() && !rows.front().empty() &&
      std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row.size() == rows.front().size(); });
  if (!rectangular) {
    reportError("初始化_数组_二维:数组不为二维数组!"_gbk);
    return false;
  }
  cells_ = rows;
  lines_.clear();
  rowCount_ = static_cast<int>(rows.size());
  columnCount_ = static_cast<int>(rows.front().size());
  initialised_ = true;
  return true;
}

std::string 类_文本矩阵操作::取行文本(int row) {
  if (!checkRow("取行文本:"_gbk, "行索引"_gbk, row)) return "";
  if (static_cast<std::size_t>(row) > lines_.size()) {
    reportError("取行文本:数组初始化的矩阵没有行文本"_gbk);
    return "";
  }
  return lines_[row - 1];
}

std::string 类_文本矩阵操作::取列文本(int column) {
  if (!checkColumn("取列文本:"_gbk, "列索引"_gbk, "行索引"_gbk, column)) return "";
  if (rowCount_ < 1) {
    reportError("取列文本:矩阵没有行"_gbk);
    return "";
  }
  std::string text;
  for (int row = 1; row <= rowCount_; ++row) {
    if (row > 1) text += "\r\n";
    text += cellAt(row, column);
  }
  return text;
}

std::string 类_文本矩阵操作::取文本(int row, int column) {
  if (!checkRow("取文本:"_gbk, "行索引"_gbk, row)) return "";
  if (!checkColumn("取文本:"_gbk, "列索引"_gbk, "行索引"_gbk, column)) return "";
  return cellAt(row, column);
}

std::string 类_文本矩阵操作::rowSeparator() const { return rowSeparator_; }

std::string 类_文本矩阵操作::columnSeparator() const { return columnSeparator_; }

std::string 类_文本矩阵操作::一维_取文本(int index) {
  if (index < 1) {
    reportError("一维_取文本:一维索引小于1 一维索引="_gbk + number(index));
    return "";
  }
  const std::int64_t cells = std::int64_t{rowCount_} * columnCount_;
  if (index > cells) {
    reportError("一维_取文本:一维索引("_gbk + number(index) + ")超出最大索引"_gbk + number(cells));
    return "";
  }
  int row = 0;
  int column = 0;
  toRowColumn(index, row, column);
  return cellAt(row, column);
}

std::string 类_文本矩阵操作::toText() {
  if (rowCount_ < 1 || columnCount_ < 1) {
    reportError("toText:矩阵没有行或列"_gbk);
    return "";
  }
  std::string text;
  for (int row = 1; row <= rowCount_; ++row) {
    if (row > 1) text += "\r\n";
    for (int column = 1; column <= columnCount_; ++column) {
      if (column > 1) text += ' ';
      text += cellAt(row, column);
    }
  }
  return text;
}

int 类_文本矩阵操作::rowCount() const { return rowCount_; }

int 类_文本矩阵操作::columnCount() const { return columnCount_; }

double 类_文本矩阵操作::cellCount() const { return static_cast<double>(columnCount_) * rowCount_; }

int 类_文本矩阵操作::取一维索引(int row, int column) {
  if (!checkRow("取一维索引:"_gbk, "行索引"_gbk, row)) return -1;
  if (!checkColumn("取一维索引:"_gbk, "列索引"_gbk, "行索引"_gbk, column)) return -1;
  const std::int64_t index = std::int64_t{row - 1} * columnCount_ + column;
  if (index > INT_MAX) {
    reportError("取一维索引:一维索引超出整数范围"_gbk);
    return -1;
  }
  return static_cast<int>(index);
}

bool 类_文本矩阵操作::findText(const std::string& text, int& row, int& column) const {
  row = 0;
  column = 0;
  // Row by row, keeping the hit of the lowest column (then the lowest row), touches only the
  // stored cells: padding never has to be walked unless the text is empty.
  const int rows = std::min(rowCount_, static_cast<int>(cells_.size()));
  for (int r = 1; r <= rows; ++r) {
    const auto& cells = cells_[r - 1];
    const int stored = std::min(columnCount_, static_cast<int>(cells.size()));
    const int limit = column == 0 ? stored : std::min(stored, column - 1);
    int hit = 0;
    for (int c = 1; c <= limit && hit == 0; ++c) {
      if (cells[c - 1] == text) hit = c;
    }
    if (hit == 0 && text.empty() && stored < columnCount_) hit = stored + 1;
    if (hit != 0 && (column == 0 || hit < column)) {
      row = r;
      column = hit;
    }
  }
  return column != 0;
}

void 类_文本矩阵操作::toRowColumn(int index, int& row, int& column) {
  if (columnCount_ < 1) {
    reportError("toRowColumn:矩阵没有列"_gbk);
    row = 0;
    column = 0;
    return;
  }
  column = index % columnCount_;
  if (column != 0) {
    row = index / columnCount_ + 1;
  } else {
    column = columnCount_;
    row = index / columnCount_;
  }
}

int 类_文本矩阵操作::indexOfText(const std::string& text) {
  int row = 0;
  int column = 0;
  if (!findText(text, row, column)) return -1;
  return 取一维索引(row, column);
}

void 类_文本矩阵操作::beginIteration(int row, int column) {
  fixedRow_ = row;
  fixedColumn_ = column;
  iterationRow_ = 0;
  iterationColumn_ = 0;
}

bool 类_文本矩阵操作::nextIteration() {
  // Every walk's first cell has a nonzero row or column, so (0, 0) means "not started".
  const bool started = iterationRow_ != 0 || iterationColumn_ != 0;
  int row = 0;
  int column = 0;
  if (fixedRow_ != 0 && fixedColumn_ != 0) {
    if (started) return false;
    row = fixedRow_;
    column = fixedColumn_;
  } else if (fixedRow_ != 0) {
    row = fixedRow_;
    column = started ? iterationColumn_ + 1 : 1;
    if (column > columnCount_) return false;
  } else if (fixedColumn_ != 0) {
    row = started ? iterationRow_ + 1 : 1;
    column = fixedColumn_;
    if (row > rowCount_) return false;
  } else {
    row = started ? iterationRow_ : 1;
    column = started ? iterationColumn_ + 1 : 1;
    if (column > columnCount_) {
      column = 1;
      ++row;
    }
    if (row > rowCount_ || column > columnCount_) return false;
  }
  iterationRow_ = row;
  iterationColumn_ = column;
  return true;
}

std::string 类_文本矩阵操作::迭代_取数据() {
  if (!checkRow("迭代_取数据:"_gbk, "迭代索引y"_gbk, iterationRow_)) return "";
  if (!checkColumn("迭代_取数据:"_gbk, "迭代索引x"_gbk, "迭代索引x"_gbk, iterationColumn_)) return "";
  return cellAt(iterationRow_, iterationColumn_);
}

bool 类_文本矩阵操作::checkRow(const std::string& operation, const std::string& name, int row) {
  if (row < 1) {
    reportError(operation + name + "小于1 "_gbk + name + "=" + number(row));
    return false;
  }
  if (row > rowCount_) {
    reportError(operation + name + "(" + number(row) + ")超出最大行"_gbk + number(rowCount_));
    return false;
  }
  return true;
}

bool 类_文本矩阵操作::checkColumn(const std::string& operation, const std::string& name, const std::string& label,
                                  int column) {
  if (column < 1) {
    reportError(operation + name + "小于1 "_gbk + label + "=" + number(column));
    return false;
  }
  if (column > columnCount_) {
    reportError(operation + name + "(" + number(column) + ")超出最大列"_gbk + number(columnCount_));
    return false;
  }
  return true;
}

const std::string& 类_文本矩阵操作::cellAt(int row, int column) const {
  if (row < 1 || column < 1 || static_cast<std::size_t>(row) > cells_.size()) return kEmpty;
  const auto& cells = cells_[row - 1];
  return static_cast<std::size_t>(column) <= cells.size() ? cells[column - 1] : kEmpty;
}

}  // namespace k3
