#pragma once
// A rectangular table of GBK texts addressed by 1-based row and column, filled once from a
// delimited text or from an array and then read cell by cell, by row, by column or by a
// row-major index.  Bad arguments are reported in a message box and answered with a
// neutral value ("" for texts, -1 for indexes, false for initialisations); nothing throws.
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"

namespace k3 {

class 类_文本矩阵操作 {
 public:
  // A two-dimensional text array: element [r][c] is row r, column c (0-based here).
  // It has fewer than two dimensions when it holds no row, its second dimension is 0 when
  // the first row is empty, and rows of unequal length do not make a two-dimensional array.
  using TextRows = std::vector<std::vector<std::string>>;

  explicit 类_文本矩阵操作(MessageBoxes& messageBoxes) : messageBoxes_(&messageBoxes) {}
  virtual ~类_文本矩阵操作() = default;
  类_文本矩阵操作(const 类_文本矩阵操作&) = default;
  类_文本矩阵操作& operator=(const 类_文本矩阵操作&) = default;
  类_文本矩阵操作(类_文本矩阵操作&&) = default;
  类_文本矩阵操作& operator=(类_文本矩阵操作&&) = default;

  // Shows "类_文本矩阵操作:" + message with the error icon; derived classes change the prefix.
  virtual void reportError(const std::string& message);
  // Empties the table and resets the counts, the flag and the cell walk; keeps the separators.
  virtual void clear();
  virtual bool isInitialised() const;

  // Rows are cut at rowSeparator, cells at columnSeparator; empty lines are dropped.  Rows
  // shorter than the widest are padded with "" when padShortRows, otherwise it fails.
  virtual bool 初始化(const std::string& source, const std::string& columnSeparator = " ",
                      const std::string& rowSeparator = "\r\n", bool padShortRows = false);
  // Fills row-major, columnCount cells a row; a short last row is padded with "" only when
  // allowShortLastRow.  Refused on an initialised matrix until clear().
  virtual bool 初始化_数组(const std::vector<std::string>& texts, int columnCount, bool allowShortLastRow = false);
  virtual bool 初始化_数组_二维(const TextRows& rows);

  // The source line of a row; only a matrix filled from text has them.
  virtual std::string 取行文本(int row);
  // The cells of a column from the first row down, joined by "\r\n".
  virtual std::string 取列文本(int column);
  virtual std::string 取文本(int row, int column);
  virtual std::string rowSeparator() const;
  virtual std::string columnSeparator() const;
  virtual std::string 一维_取文本(int index);
  // Cells joined by " " within a row and rows by "\r\n", whatever the stored separators.
  virtual std::string toText();
  virtual int rowCount() const;
  virtual int columnCount() const;
  virtual double cellCount() const;
  virtual int 取一维索引(int row, int column);
  // Searches column by column; on a miss row and column are set to 0.
  virtual bool findText(const std::string& text, int& row, int& column) const;
  virtual void toRowColumn(int index, int& row, int& column);
  virtual int indexOfText(const std::string& text);

  // A walk over all cells row by row, over one row, over one column, or over one cell;
  // 0 leaves the row or the column free.  nextIteration is false once no cell is left.
  virtual void beginIteration(int row = 0, int column = 0);
  virtual bool nextIteration();
  virtual std::string 迭代_取数据();

 protected:
  MessageBoxes& messageBoxes() const { return *messageBoxes_; }

 private:
  // Range checks that report "<operation><name>小于1 <label>=n" or "<operation><name>(n)超出最大…".
  bool checkRow(const std::string& operation, const std::string& name, int row);
  bool checkColumn(const std::string& operation, const std::string& name, const std::string& label, int column);
  const std::string& cellAt(int row, int column) const;

  MessageBoxes* messageBoxes_;
  // Rows may hold fewer texts than columnCount_: the missing cells read as "", so padding
  // costs no memory however wide the widest row is.
  TextRows cells_;
  std::vector<std::string> lines_;
  int columnCount_ = 0;
  int rowCount_ = 0;
  std::string columnSeparator_ = " ";
  std::string rowSeparator_ = "\r\n";
  bool initialised_ = false;
  int iterationColumn_ = 0;
  int iterationRow_ = 0;
  int fixedColumn_ = 0;
  int fixedRow_ = 0;
};

}  // namespace k3
