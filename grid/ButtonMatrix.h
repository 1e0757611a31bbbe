#pragma once
// A grid of buttons whose captions are the cells of the inherited text matrix: one copy of a
// template button per cell, placed row by row with fixed gaps, each carrying its caption and
// a mark "column,row".  The copies raise the template's events; the matrix owns them, and
// clear() (also run by 初始化) destroys them.
#include <optional>
#include <string>
#include <vector>

#include "grid/TextMatrix.h"
#include "platform/ControlRef.h"

namespace k3 {

class UiToolkit;

class 类_按钮矩阵 : public 类_文本矩阵操作 {
 public:
  类_按钮矩阵(MessageBoxes& messageBoxes, UiToolkit& ui) : 类_文本矩阵操作(messageBoxes), ui_(&ui) {}
  // The copies belong to this one matrix: a second owner would destroy them twice.
  类_按钮矩阵(const 类_按钮矩阵&) = delete;
  类_按钮矩阵& operator=(const 类_按钮矩阵&) = delete;
  // The window destroys its controls itself; a matrix that outlives it must not touch them.
  ~类_按钮矩阵() override = default;

  // Shows "类_按钮矩阵:" + message with the error icon.
  void reportError(const std::string& message) override;
  // Destroys the copies, forgets the template and empties the caption table: the inherited
  // 初始化 calls this before it fills the table, and a table kept here would gain a second
  // set of rows under the first.
  void clear() override;

  // One copy of the template per caption cell, from (left, top) of the template's parent,
  // rows `rowGap` and columns `columnGap` apart.  Copies of empty captions are hidden when
  // hideEmpty but keep their place.  Marks come from markText's cells when given.
  void 复制矩阵(ControlRef templateButton, int top = 12, int left = 8, int rowGap = 8, int columnGap = 8,
                bool hideEmpty = false, const std::optional<std::string>& markText = std::nullopt);
  // Makes one copy; returns its right edge.
  int createButton(const std::string& caption, int left, int top, bool visible, const std::string& mark);
  bool 取按钮_索引(int row, int column, ControlRef& button);
  // The button of the first cell (column by column) holding the caption; a null ref if none.
  void getButtonByTitle(const std::string& caption, ControlRef& button);
  // Row by row; row and column 0 when the control is not one of the copies.
  bool findButton(ControlRef button, int& row, int& column) const;
  // "column,row" to row and column.
  bool 取按钮坐标_标记(const std::string& mark, int& row, int& column);
  void getButtons(std::vector<ControlRef>& buttons) const;
  // The bottom and right edges of the last button; 0 and 0 for an empty grid.
  void gridExtent(int& bottom, int& right) const;

  ControlRef templateButton() const { return template_; }
  int buttonRowCount() const { return buttonRows_; }
  int buttonColumnCount() const { return buttonColumns_; }

 private:
  // What clear does to the buttons, leaving the captions.
  void destroyCopies();

  UiToolkit* ui_;
  ControlRef template_;
  std::vector<ControlRef> buttons_;  // row-major: [r][c] is element (r - 1) * columns + c - 1
  int buttonRows_ = 0;
  int buttonColumns_ = 0;
};

}  // namespace k3
