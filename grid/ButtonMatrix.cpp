#include "grid/ButtonMatrix.h"

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "platform/UiToolkit.h"

namespace k3 {

void 类_按钮矩阵::reportError(const std::string& message) { messageBoxes().reportError("类_按钮矩阵:"_gbk + message); }

void 类_按钮矩阵::clear() {
  destroyCopies();
  类_文本矩阵操作::clear();
}

void 类_按钮矩阵::destroyCopies() {
  template_ = ControlRef{};
  for (const ControlRef& button : buttons_) {
    if (!button.isNull()) ui_->destroyControl(button);
  }
  buttons_.clear();
  buttonRows_ = 0;
  buttonColumns_ = 0;
}

void 类_按钮矩阵::复制矩阵(ControlRef templateButton, int top, int left, int rowGap, int columnGap, bool hideEmpty,
                           const std::optional<std::string>& markText) {
  类_文本矩阵操作 marks(messageBoxes());
  if (!isInitialised()) {
    reportError("复制矩阵:未初始化标题矩阵"_gbk);
    return;
  }
  destroyCopies();
  if (markText) marks.初始化(*markText, columnSeparator(), rowSeparator(), true);
  template_ = templateButton;

  const int rows = rowCount();
  const int columns = columnCount();
  buttonRows_ = rows;
  buttonColumns_ = columns;
  int currentTop = top;
  for (int r = 1; r <= rows; ++r) {
    int currentLeft = left;
    for (int c = 1; c <= columns; ++c) {
      const std::string caption = 取文本(r, c);
      const std::string mark = marks.isInitialised() ? marks.取文本(r, c) : std::to_string(c) + "," + std::to_string(r);
      currentLeft = createButton(caption, currentLeft, currentTop, !(hideEmpty && caption.empty()), mark) + columnGap;
    }
    currentTop += ui_->bounds(template_).height + rowGap;
  }
}

int 类_按钮矩阵::createButton(const std::string& caption, int left, int top, bool visible, const std::string& mark) {
  const ControlRef copy = ui_->copyControl(template_);
  // A copy that could not be made keeps its cell, so every other button stays at its place.
  buttons_.push_back(copy);
  const Rect templateBounds = ui_->bounds(template_);
  if (copy.isNull()) return left + templateBounds.width;
  ui_->setText(copy, caption);
  ui_->setBounds(copy, Rect{left, top, templateBounds.width, templateBounds.height});
  ui_->setEnabled(copy, true);
  ui_->setVisible(copy, visible);
  ui_->setTag(copy, mark);
  return left + ui_->bounds(copy).width;
}

bool 类_按钮矩阵::取按钮_索引(int row, int column, ControlRef& button) {
  const std::string name = "取按钮_索引:"_gbk;
  if (row < 1) {
    reportError(name + "行索引小于1 行索引="_gbk + std::to_string(row));
    return false;
  }
  if (row > buttonRows_) {
    reportError(name + "行索引("_gbk + std::to_string(row) + ")超出最大行"_gbk + std::to_string(buttonRows_));
    return false;
  }
  if (column < 1) {
    reportError(name + "列索引小于1 行索引="_gbk + std::to_string(column));
    return false;
  }
  if (column > buttonColumns_) {
    reportError(name + "列索引("_gbk + std::to_string(column) + ")超出最大列"_gbk + std::to_string(buttonColumns_));
    return false;
  }
  button = buttons_[static_cast<std::size_t>((row - 1) * buttonColumns_ + column - 1)];
  return true;
}

void 类_按钮矩阵::getButtonByTitle(const std::string& caption, ControlRef& button) {
  int row = 0;
  int column = 0;
  button = ControlRef{};
  if (!findText(caption, row, column)) return;
  if (row <= buttonRows_ && column <= buttonColumns_) 取按钮_索引(row, column, button);
}

bool 类_按钮矩阵::findButton(ControlRef button, int& row, int& column) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] == button && !button.isNull()) {
      row = static_cast<int>(i) / buttonColumns_ + 1;
      column = static_cast<int>(i) % buttonColumns_ + 1;
      return true;
    }
  }
  row = 0;
  column = 0;
  return false;
}

bool 类_按钮矩阵::取按钮坐标_标记(const std::string& mark, int& row, int& column) {
  const std::vector<std::string> pieces = gbkSplit(mark, ",");
  if (pieces.size() != 2) {
    reportError("取按钮坐标_标记:按钮标记分割数量为（"_gbk + std::to_string(pieces.size()) + "）不等于2"_gbk);
    return false;
  }
  row = toInt(pieces[1]);
  column = toInt(pieces[0]);
  return true;
}

void 类_按钮矩阵::getButtons(std::vector<ControlRef>& buttons) const { buttons = buttons_; }

void 类_按钮矩阵::gridExtent(int& bottom, int& right) const {
  bottom = 0;
  right = 0;
  if (buttons_.empty()) return;
  const Rect last = ui_->bounds(buttons_.back());
  bottom = last.top + last.height;
  right = last.left + last.width;
}

}  // namespace k3
