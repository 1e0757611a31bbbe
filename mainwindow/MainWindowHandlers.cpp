/*
 * Routes the main window's toolkit events by control name. created and firstActivated start the
 * controller's two phases, and either one destroys the window and ends the program when its phase
 * reports not ready. Clicks go to the planner, formula, copy, switch and group-send actions, wheel
 * and scroll-bar events move the formula area, and the countdown clock drives DrawCountdown.
 * windowReady is set only once loading has finished, and it decides whether the embedded page may
 * navigate by itself.
 */
#include "mainwindow/MainWindowHandlers.h"

#include <vector>

#include "grid/ButtonMatrix.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/PlatformServices.h"
#include "settings/AppInfo.h"
#include "settings/SettingsFile.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"

namespace k3 {
namespace {

constexpr std::uint32_t kCtrlC = 3;
constexpr std::uint32_t kCtrlX = 24;

}  // namespace

void MainWindowHandlers::created(WindowId window) {
  MainWindowParts& p = *parts_;
  p.first.view->attach(window);
  p.first.settingsPath = settingsPathIn(p.platform.files.currentDirectory());
  p.platform.files.setHidden(p.first.settingsPath);  // a missing file is created by the first write
  p.first.view->setTitle(p.first.appInfo->shortName);
  p.platform.ui.setBackgroundColour(p.first.view->control("画板1"_gbk), 255, 255, 255);
  p.platform.ui.setBackgroundColour(p.first.view->control("画板3"_gbk), 255, 255, 255);
  p.platform.ui.clearListRows(p.first.view->control("超级列表框_历史开奖"_gbk));

  // Read as text with "3" as the default: a stored 2 selects combo item 1, while a value such as 5
  // falls back to the default.
  int periods = toInt(p.second.settings->readSetting("公式期数"_gbk, "3"));
  // Outside the items the combo box offers, the default: the box and the plans then agree.
  if (periods < 1 || periods > 3) periods = MainWindowView::kDefaultFormulaPeriods;
  p.platform.ui.selectComboItem(p.first.view->control("组合框_公式期数"_gbk), periods - 1);

  // The window stays hidden until the service has answered (the update offer comes before it); the
  // answer comes later than this handler returns, so the window is hidden here, not left to the toolkit.
  p.platform.ui.setWindowVisible(window, false);
  controller_->prepareWindow(p.first.appInfo->formulaList, p.first.view->control("超级按钮_计划员"_gbk),
                             p.first.view->control("超级按钮_公式"_gbk), p.first.view->control("编辑框_计划"_gbk),
                             [this, window](bool ready) {
                               // On failure the window is destroyed and the program ended; on
                               // success the scroll bar is sized only now, once the preparation
                               // phase has laid out the buttons.
                               if (!ready) {
                                 closeAndEnd(window);
                                 return;
                               }
                               setUpScrollBar();
                               parts_->platform.ui.activateWindow(window);
                             });
}

void MainWindowHandlers::firstActivated(WindowId window) {
  controller_->loadData([this, window](bool ready) {
    if (!ready) {
      closeAndEnd(window);
      return;
    }
    // Timers start only once the draws are loaded, and from now on windowReady sends page links to
    // the browser.
    parts_->first.view->setTimersStopped(false);
    parts_->first.windowReady = 1;
  });
}

bool MainWindowHandlers::closeRequested(WindowId) {
  parts_->exitProgram();
  return true;
}

void MainWindowHandlers::destroyed(WindowId) {
  parts_->first.view->setTimersStopped(true);
  parts_->exitProgram();
}

void MainWindowHandlers::closeAndEnd(WindowId window) {
  parts_->platform.ui.destroyWindow(window);
  // The destroy handler has ended the program; should a toolkit not raise it, end it here.
  parts_->exitProgram();
}

void MainWindowHandlers::clicked(ControlRef control) {
  MainWindowParts& p = *parts_;
  const std::string name = p.platform.ui.controlName(control);
  if (name == "超级按钮_计划员"_gbk) {
    onPlannerClicked(control);
  } else if (name == "超级按钮_公式"_gbk) {
    p.first.broadcast->onFormulaToggled(control);
  } else if (name == "超级按钮_复制"_gbk) {
    onCopyClicked(control);
  } else if (name == "超级按钮_切换"_gbk) {
    controller_->applyFormulaPeriods();
  } else if (name == "超级按钮_群发"_gbk) {
    p.second.groupSend->open();
  } else if (name == "图形按钮1"_gbk) {
    p.platform.ui.destroyWindow(control.window);
  } else if (name == "图形按钮2"_gbk) {
    p.platform.ui.minimizeWindow(control.window);
  }
}

void MainWindowHandlers::onPlannerClicked(ControlRef button) {
  MainWindowParts& p = *parts_;
  // A planner stays selected: a click on the selected one only undoes its toggle.
  if (!p.platform.ui.checked(button)) {
    p.platform.ui.setChecked(button, true);
    return;
  }
  std::vector<ControlRef> buttons;
  p.first.plannerGrid->getButtons(buttons);
  for (const ControlRef& other : buttons) {
    if (other == button || !p.platform.ui.checked(other)) continue;
    p.platform.ui.setChecked(other, false);
    p.platform.ui.pumpPendingEvents();
  }
  // The broadcast list learns the planner by its button text.
  p.first.broadcast->onPlannerSelected(p.platform.ui.text(button));
}

void MainWindowHandlers::onCopyClicked(ControlRef button) {
  MainWindowParts& p = *parts_;
  const bool copied = p.platform.clipboard.setText(p.platform.ui.text(p.first.view->control("编辑框_计划"_gbk)));
  // The balloon's screen point is the window's corner plus the button's bounds, centred across the
  // button and at its top edge.
  const Rect window = p.platform.ui.windowRect(button.window);
  const Rect place = p.platform.ui.bounds(button);
  // Saying "copied" when another program holds the clipboard would lose the user's copy.
  p.platform.ui.showBalloon(p.first.view->control("气球提示框1"_gbk),
                            copied ? "已复制到剪辑版"_gbk : "复制失败，请再试一次"_gbk,
                            window.left + place.left + place.width / 2, window.top + place.top);
}

void MainWindowHandlers::wheel(ControlRef control, int steps) {
  MainWindowParts& p = *parts_;
  const std::string name = p.platform.ui.controlName(control);
  // Only the formula area and the formula buttons scroll. Position 100 and 2 steps give 100 - 2 ×
  // kWheelStep, so positive steps lower the position.
  if (name != "画板1"_gbk && name != "超级按钮_公式"_gbk) return;
  const ControlRef bar = p.first.view->control("多功能条_计划"_gbk);
  p.platform.ui.setScrollPosition(bar, p.platform.ui.scrollPosition(bar) - kWheelStep * steps);
  moveFormulaArea();
}

void MainWindowHandlers::scrolled(ControlRef control) {
  if (parts_->platform.ui.controlName(control) == "多功能条_计划"_gbk) moveFormulaArea();
}

void MainWindowHandlers::setUpScrollBar() {
  MainWindowParts& p = *parts_;
  const ControlRef bar = p.first.view->control("多功能条_计划"_gbk);
  // The overflow is how much taller 画板1 is than 画板2: 600 against 400 gives a maximum of 200, and
  // no overflow hides the bar with a zero maximum.
  int overflow = p.platform.ui.bounds(p.first.view->control("画板1"_gbk)).height -
                 p.platform.ui.bounds(p.first.view->control("画板2"_gbk)).height;
  if (overflow <= 0) {
    p.platform.ui.setVisible(bar, false);
    overflow = 0;
  }
  p.platform.ui.setScrollMaximum(bar, overflow);
  p.platform.ui.setScrollPosition(bar, 0);
}

void MainWindowHandlers::moveFormulaArea() {
  MainWindowParts& p = *parts_;
  const ControlRef area = p.first.view->control("画板1"_gbk);
  Rect bounds = p.platform.ui.bounds(area);
  // The top is the negative of the scroll position, so position 200 moves the area 200 up to show
  // its lower part; the other bounds stay as they are.
  bounds.top = -p.platform.ui.scrollPosition(p.first.view->control("多功能条_计划"_gbk));
  p.platform.ui.setBounds(area, bounds);
}

bool MainWindowHandlers::charTyped(ControlRef control, std::uint32_t& character) {
  // Every other control accepts every character. In the plan box kCtrlX is turned into kCtrlC,
  // only kCtrlC passes, and any other character is refused.
  if (parts_->platform.ui.controlName(control) != "编辑框_计划"_gbk) return true;
  if (character == kCtrlX) character = kCtrlC;
  return character == kCtrlC;
}

bool MainWindowHandlers::navigating(ControlRef, const std::string& url) {
  MainWindowParts& p = *parts_;
  // Before loading finishes, navigation stays in the page so that the page load started by
  // LoadingSteps goes through; afterwards every link opens in the browser and is refused in the
  // page.
  if (p.first.windowReady == 0) return true;
  p.platform.shell.openInBrowser(url);
  return false;
}

void MainWindowHandlers::ticked(ControlRef control) {
  // Every tick of this clock reaches tick, which acts only on every third one.
  if (parts_->platform.ui.controlName(control) == "时钟_剩余开奖时间"_gbk) countdown_.tick();
}

}  // namespace k3
