/*
 * Fills whichever design window was just created with fixed sample contents, and gives its
 * controls simple reactions so the design can be tried by hand. created picks a filler by probing
 * for a control that only that design has. Controls are found by UTF-8 names converted to GBK, so
 * each name must match the design's GBK name byte for byte. wheel, scrolled and ticked work as a
 * chain through the toolkit: wheel moves the scroll bar, scrolled moves the formula canvas to
 * follow it, and ticked counts seconds_ down on each timer tick.
 */
#include "SampleWindows.h"

#include <string>
#include <vector>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace designview {
namespace {

using k3::operator""_gbk;

constexpr const char* kPlanners[] = {"红马计划", "超神计划", "蓝爵计划", "神龙计划",
                                     "必中计划", "发财计划", "财神计划", "九天计划"};
constexpr const char* kFormulas[] = {"和值大小",  "和值单双",     "独胆定1码", "独胆定2码", "个位定2码", "个位定3码",
                                     "个位定4码", "十位定2码",    "十位定3码", "十位定4码", "百位定2码", "百位定3码",
                                     "百位定4码", "三不同号通选", "二不同号",  "二同号复选"};

// Adds at most one leading zero: 7 gives "07" and 42 stays "42", while 100 or a negative value
// keeps its full text.
std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

// The toolkit holds GBK names, so the name is converted first; callers test the result with isNull
// to see whether the control exists.
k3::ControlRef SampleWindow::named(k3::WindowId window, const char* utf8Name) const {
  return ui_.control(window, k3::utf8ToGbk(utf8Name));
}

bool SampleWindow::is(k3::ControlRef control, const char* utf8Name) const {
  return ui_.controlName(control) == k3::utf8ToGbk(utf8Name);
}

// The probes run in order, so a window with the history list is always filled as the main window,
// and any window without either probed control gets the splash filler. The caption override comes
// last so it replaces the title that fillMainWindow sets.
void SampleWindow::created(k3::WindowId window) {
  if (!named(window, "超级列表框_历史开奖").isNull()) {
    fillMainWindow(window);
  } else if (!named(window, "选择列表框1").isNull()) {
    fillGroupSendWindow(window);
  } else {
    fillSplashWindow(window);
  }
  if (!caption_.empty()) ui_.setWindowCaption(window, caption_);
}

void SampleWindow::fillMainWindow(k3::WindowId window) {
  const std::string title = "曜衡江苏快3全能版"_gbk;
  ui_.setWindowCaption(window, title);
  ui_.setText(named(window, "透明标签_窗口标题"), title);
  ui_.setText(named(window, "透明标签_当前期号"), "当前期号:20240601-042"_gbk);
  ui_.setText(named(window, "透明标签_开奖1"), "1");
  ui_.setText(named(window, "透明标签_开奖3"), "5");
  ui_.setText(named(window, "透明标签_开奖5"), "6");
  ui_.setText(named(window, "透明标签_开奖时间"), "05：32"_gbk);
  for (const char* canvas : {"画板1", "画板3"}) ui_.setBackgroundColour(named(window, canvas), 255, 255, 255);

  const k3::ControlRef history = named(window, "超级列表框_历史开奖");
  // Each row is inserted at row 1, so issue 42, inserted last, ends up on top and the list reads
  // newest first. The dice come from the issue number: for issue 1, 1+7%6=2, 1+5%6=6 and 1+11%6=6,
  // and every result stays within 1..6.
  for (int issue = 1; issue <= 42; ++issue) {
    const int a = 1 + issue * 7 % 6, b = 1 + issue * 5 % 6, c = 1 + issue * 11 % 6;
    ui_.insertListRow(
        history, 1,
        {"20240601-0" + twoDigits(issue), std::to_string(a) + ',' + std::to_string(b) + ',' + std::to_string(c)});
  }

  const k3::ControlRef plannerTemplate = named(window, "超级按钮_计划员");
  // Each copy of the template goes 20 pixels right of the one before, at y 20. A copy whose right
  // edge passes x 800 is hidden, and only the first copy (left still 10) starts checked.
  int left = 10;
  for (const char* planner : kPlanners) {
    const k3::ControlRef button = ui_.copyControl(plannerTemplate);
    ui_.setText(button, k3::utf8ToGbk(planner));
    const k3::Rect place = ui_.bounds(button);
    ui_.setBounds(button, k3::Rect{left, 20, place.width, place.height});
    ui_.setVisible(button, left + place.width <= 800);
    ui_.setChecked(button, left == 10);
    left += place.width + 20;
  }

  const k3::ControlRef formulaTemplate = named(window, "超级按钮_公式");
  int index = 0;
  for (const char* formula : kFormulas) {
    const k3::ControlRef button = ui_.copyControl(formulaTemplate);
    ui_.setText(button, k3::utf8ToGbk(formula));
    // Lays the buttons out in five columns 160 pixels apart and rows 32 apart: index 7 goes to
    // column 2, row 1, at x 330 and y 36. The last row, index 15 at y 100, ends at 131, inside the
    // 139-pixel height given to 画板1 below.
    ui_.setBounds(button, k3::Rect{10 + (index % 5) * 160, 4 + (index / 5) * 32, 140, 31});
    ui_.setVisible(button, true);
    ui_.setChecked(button, index == 1 || index == 4);
    ++index;
  }
  const k3::ControlRef formulas = named(window, "画板1");
  const k3::Rect area = ui_.bounds(formulas);
  ui_.setBounds(formulas, k3::Rect{area.left, area.top, area.width, 139});
  const k3::ControlRef bar = named(window, "多功能条_计划");
  // The bar is shown only when the 139-pixel canvas is taller than 画板2. For a 画板2 height of 100
  // the maximum is 39; otherwise the maximum is 0.
  const int overflow = 139 - ui_.bounds(named(window, "画板2")).height;
  ui_.setVisible(bar, overflow > 0);
  ui_.setScrollMaximum(bar, overflow > 0 ? overflow : 0);

  ui_.setText(named(window, "编辑框_计划"),
              "【和值单双】计划员:红马计划\r\n"
              "040-042期 和值单双 [单] 042期 开:1,5,6 中\r\n"
              "043-045期 和值单双 [双] 等开\r\n"
              "【个位定2码】计划员:红马计划\r\n"
              "041-043期 个位定2码 [3,6] 042期 开:1,5,6 中\r\n"
              "043-045期 个位定2码 [2,5] 等开\r\n"_gbk);
  ui_.selectComboItem(named(window, "组合框_公式期数"), 2);
  ui_.navigate(named(window, "超文本浏览框1"), "http://127.0.0.1:19200/page");
  // Each period of 1000 ms ends in a call to ticked, which moves the countdown on.
  const k3::ControlRef countdown = named(window, "时钟_剩余开奖时间");
  ui_.setTimerPeriod(countdown, 1000);
  ui_.activateWindow(window);
}

void SampleWindow::fillGroupSendWindow(k3::WindowId window) {
  const k3::ControlRef list = named(window, "选择列表框1");
  int item = 0;
  for (const char* chat : {"快3交流群", "江苏快3计划一群", "江苏快3计划二群", "文件传输助手", "计划分享群"}) {
    ++item;
    ui_.addCheckItem(list, k3::utf8ToGbk(chat), item);
    // Items are numbered from 1 in list order, and only items 2 and 3 start ticked.
    ui_.setCheckItemTicked(list, item, item == 2 || item == 3);
  }
  ui_.setText(named(window, "编辑框2"), "这里添加你的结束语……"_gbk);
  ui_.setChecked(named(window, "超级按钮_带上期号"), true);
  ui_.setChecked(named(window, "超级按钮_图片群发"), false);
}

void SampleWindow::fillSplashWindow(k3::WindowId window) {
  ui_.setText(named(window, "标签1"), "正在连接服务器……"_gbk);
}

void SampleWindow::clicked(k3::ControlRef control) {
  if (is(control, "图形按钮1") || is(control, "超级按钮_关闭")) {
    ui_.destroyWindow(control.window);
  } else if (is(control, "图形按钮2")) {
    ui_.minimizeWindow(control.window);
  } else if (is(control, "超级按钮_复制")) {
    // Adds the window's origin to the button's position to aim at the middle of the button's top
    // edge.
    const k3::Rect window = ui_.windowRect(control.window);
    const k3::Rect button = ui_.bounds(control);
    ui_.showBalloon(named(control.window, "气球提示框1"), "已复制到剪辑版"_gbk,
                    window.left + button.left + button.width / 2, window.top + button.top);
  } else if (is(control, "超级按钮_保存")) {
    // A message box for trying the driver's message-box command: the answer shows in the box.
    const k3::MessageAnswer answer =
        messages_.show("已保存"_gbk, k3::MessageButtons::OkCancel, k3::MessageIcon::Information);
    // Writes the answer into 编辑框2 so the pressed button can be read there; any answer other than
    // Ok shows "cancel".
    ui_.setText(named(control.window, "编辑框2"), answer == k3::MessageAnswer::Ok ? "ok" : "cancel");
  } else if (is(control, "超级按钮_开始发送")) {
    // Compares the current GBK label, so any text other than the start label turns the button back
    // to the start label.
    const bool start = ui_.text(control) == "开始发送"_gbk;
    ui_.setText(control, start ? "停止发送"_gbk : "开始发送"_gbk);
  }
}

void SampleWindow::wheel(k3::ControlRef control, int steps) {
  // Only 画板1 and 超级按钮_公式 scroll. Each wheel step moves the bar's position 15 down, and a negative
  // steps value moves it up.
  if (!is(control, "画板1") && !is(control, "超级按钮_公式")) return;
  const k3::ControlRef bar = named(control.window, "多功能条_计划");
  ui_.setScrollPosition(bar, ui_.scrollPosition(bar) - 15 * steps);
}

void SampleWindow::scrolled(k3::ControlRef control) {
  const k3::ControlRef formulas = named(control.window, "画板1");
  const k3::Rect area = ui_.bounds(formulas);
  // Places the canvas's top at minus the bar position, so position 39 puts it at -39; left, width
  // and height are kept.
  ui_.setBounds(formulas, k3::Rect{area.left, -ui_.scrollPosition(control), area.width, area.height});
}

void SampleWindow::ticked(k3::ControlRef control) {
  // Counts down one second per tick and wraps from 0 back to 599. The starting value 332 matches
  // the "05：32" set by fillMainWindow, and the next tick shows "05：31".
  seconds_ = seconds_ > 0 ? seconds_ - 1 : 599;
  ui_.setText(named(control.window, "透明标签_开奖时间"),
              twoDigits(seconds_ / 60) + "："_gbk + twoDigits(seconds_ % 60));
}

}  // namespace designview
