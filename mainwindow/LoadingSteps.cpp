#include "mainwindow/LoadingSteps.h"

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
#include "platform/PlatformServices.h"
#include "platform/UiToolkit.h"
#include "settings/AppInfo.h"
#include "text/GbkLiteral.h"

namespace k3 {

bool LoadingSteps::run() {
  MainWindowParts& p = *parts_;
  // A refused plan type only means fewer plans; loading goes on with the others.
  buildPlans(*p.first.plans, p.platform.messages, p.first.appInfo->plannerConfiguration, p.first.appInfo->formulaList,
             true);
  return fillWindow();
}

bool LoadingSteps::fillWindow() {
  MainWindowParts& p = *parts_;
  const WindowId window = p.first.view->window();
  p.second.splash->show("正在获取数据……"_gbk);
  p.platform.ui.setWindowVisible(window, true);
  p.platform.ui.pumpPendingEvents();
  p.platform.ui.navigate(p.first.view->control("超文本浏览框1"_gbk), p.first.initConfig->advertUrl);
  p.platform.ui.pumpPendingEvents();

  p.first.schedule->pollNewDraw(*p.first.currentDraw);
  p.first.recentDrawCount = kRecentDrawCount;
  loadRecentDraws(p.first.recentDrawCount, *p.first.drawHistory);
  if (!p.first.drawHistory->empty()) {
    controller_->showCurrentDraw(*p.first.currentDraw);
    for (auto draw = p.first.drawHistory->rbegin(); draw != p.first.drawHistory->rend(); ++draw) {
      p.first.view->addHistoryRow(draw->issue, draw->numbers);
    }
    controller_->applyFormulaPeriods();
  }

  p.second.splash->close();
  p.platform.ui.activateWindow(window);
  if (p.first.drawHistory->empty()) {
    p.platform.messages.show("获取网络开奖数据失败！"_gbk, MessageButtons::Ok, MessageIcon::None);
    return false;
  }
  return true;
}

bool LoadingSteps::loadRecentDraws(int count, DrawHistory& history) {
  MainWindowParts& p = *parts_;
  DrawTable table;
  if (!p.first.dataService->recentDraws(count, table)) {
    p.platform.messages.show("查询最近开奖数据失败！"_gbk + p.first.dataService->lastError(), MessageButtons::Ok,
                             MessageIcon::None);
    return false;
  }
  history = createDrawHistory(table, count);
  return true;
}

}  // namespace k3
