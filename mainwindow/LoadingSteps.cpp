#include "mainwindow/LoadingSteps.h"

#include "core/AppInfo.h"
#include "text/GbkLiteral.h"
#include "data/DrawHistory.h"
#include "data/DrawTable.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/SplashScreen.h"
#include "plan/BuildPlans.h"
#include "platform/MessageBoxes.h"
#include "platform/UiToolkit.h"

namespace k3 {

bool LoadingSteps::run() {
  MainWindowParts& p = *parts_;
  // A refused plan type only means fewer plans; loading goes on with the others.
  buildPlans(p.plans, p.messages, p.appInfo.plannerConfiguration, p.appInfo.formulaList, true);
  return fillWindow();
}

bool LoadingSteps::fillWindow() {
  MainWindowParts& p = *parts_;
  const WindowId window = p.view.window();
  p.splash.show("正在获取数据……"_gbk);
  p.ui.setWindowVisible(window, true);
  p.ui.pumpPendingEvents();
  p.ui.navigate(p.view.control("超文本浏览框1"_gbk), p.initConfig.advertUrl);
  p.ui.pumpPendingEvents();

  p.schedule.pollNewDraw(p.currentDraw);
  p.recentDrawCount = kRecentDrawCount;
  loadRecentDraws(p.recentDrawCount, p.drawHistory);
  if (!p.drawHistory.empty()) {
    controller_->showCurrentDraw(p.currentDraw);
    for (auto draw = p.drawHistory.rbegin(); draw != p.drawHistory.rend(); ++draw) {
      p.view.addHistoryRow(draw->issue, draw->numbers);
    }
    controller_->applyFormulaPeriods();
  }

  p.splash.close();
  p.ui.activateWindow(window);
  if (p.drawHistory.empty()) {
    p.messages.show("获取网络开奖数据失败！"_gbk, MessageButtons::Ok, MessageIcon::None);
    return false;
  }
  return true;
}

bool LoadingSteps::loadRecentDraws(int count, DrawHistory& history) {
  MainWindowParts& p = *parts_;
  DrawTable table;
  if (!p.client.recentDraws(count, table)) {
    p.messages.show("查询最近开奖数据失败！"_gbk + p.client.lastError(), MessageButtons::Ok, MessageIcon::None);
    return false;
  }
  history = createDrawHistory(table, count);
  return true;
}

}  // namespace k3
