/*
 * Writes to the controls of the window given to attach, finding each by its design name on every
 * call, so attach must run before any writer. showDraw splits a "a,b,c" text into three dice
 * labels, and the countdown timer is stopped by setting its period to 0.
 */
#include "mainwindow/MainWindowView.h"

#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "platform/UiToolkit.h"

namespace k3 {
namespace {

// Position is 1-based. For "3,5,6", positions 1, 3 and 5 give "3", "5" and "6". For the shorter
// "3,5", position 5 is past the end and gives "0".
std::string dieAt(const std::string& numbers, std::size_t position) {
  if (position > numbers.size()) return "0";
  const char c = numbers[position - 1];
  return c >= '0' && c <= '9' ? std::string(1, c) : "0";
}

}  // namespace

ControlRef MainWindowView::control(const std::string& name) const { return ui_->control(window_, name); }

void MainWindowView::setCountdownText(const std::string& text) { ui_->setText(control("透明标签_开奖时间"_gbk), text); }

void MainWindowView::addHistoryRow(const std::string& issue, const std::string& numbers) {
  // Row index 1 puts the new draw above the older ones.
  ui_->insertListRow(control("超级列表框_历史开奖"_gbk), 1, {issue, numbers});
}

void MainWindowView::clearHistoryRows() { ui_->clearListRows(control("超级列表框_历史开奖"_gbk)); }

void MainWindowView::showDraw(const std::string& issueLabel, const std::string& numbers) {
  ui_->setText(control("透明标签_当前期号"_gbk), issueLabel);
  ui_->setText(control("透明标签_开奖1"_gbk), dieAt(numbers, 1));
  ui_->setText(control("透明标签_开奖3"_gbk), dieAt(numbers, 3));
  ui_->setText(control("透明标签_开奖5"_gbk), dieAt(numbers, 5));
}

void MainWindowView::setTitle(const std::string& title) {
  ui_->setText(control("透明标签_窗口标题"_gbk), title);
  ui_->setWindowCaption(window_, title);
}

void MainWindowView::setTimersStopped(bool stopped) {
  // A period of 0 stops the timer; otherwise it ticks every 100 ms.
  ui_->setTimerPeriod(control("时钟_剩余开奖时间"_gbk), stopped ? 0 : kCountdownPeriodMs);
}

int MainWindowView::formulaPeriods() const {
  const int periods = toInt(ui_->text(control("组合框_公式期数"_gbk)));
  // A plan length of 0 would open plan windows that never close.
  return periods >= 1 && periods <= 3 ? periods : kDefaultFormulaPeriods;
}

}  // namespace k3
