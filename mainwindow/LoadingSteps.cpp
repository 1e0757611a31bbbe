#include "mainwindow/LoadingSteps.h"

#include "data/DrawHistory.h"
#include "data/DrawTable.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServiceCalls.h"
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

void LoadingSteps::run(Finished finished) {
  MainWindowParts& p = *parts_;
  // A refused plan type only means fewer plans; loading goes on with the others.
  buildPlans(*p.first.plans, p.platform.messages, p.first.appInfo->plannerConfiguration, p.first.appInfo->formulaList,
             true);
  fillWindow(std::move(finished));
}

void LoadingSteps::fillWindow(Finished finished) {
  MainWindowParts& p = *parts_;
  const WindowId window = p.first.view->window();
  p.second.splash->show("正在获取数据……"_gbk);
  p.platform.ui.setWindowVisible(window, true);
  p.platform.ui.pumpPendingEvents();
  p.platform.ui.navigate(p.first.view->control("超文本浏览框1"_gbk), p.first.initConfig->advertUrl);
  p.platform.ui.pumpPendingEvents();

  // The first poll and the recent draws, one after the other on the worker; the steps go on
  // with the answers.  The steps object is gone by then: the rest works on a copy.
  auto afterPoll = [steps = *this, window, finished = std::move(finished)](bool accepted,
                                                                           const DrawPair& pair) mutable {
    MainWindowParts& p = *steps.parts_;
    if (accepted) *p.first.currentDraw = pair;
    p.first.recentDrawCount = kRecentDrawCount;
    steps.loadRecentDraws(
        p.first.recentDrawCount, *p.first.drawHistory, [steps, window, finished = std::move(finished)](bool) {
          MainWindowParts& p = *steps.parts_;
          if (!p.first.drawHistory->empty()) {
            steps.controller_->showCurrentDraw(*p.first.currentDraw);
            for (auto draw = p.first.drawHistory->rbegin(); draw != p.first.drawHistory->rend(); ++draw) {
              p.first.view->addHistoryRow(draw->issue, draw->numbers);
            }
            steps.controller_->applyFormulaPeriods();
          }

          p.second.splash->close();
          p.platform.ui.activateWindow(window);
          if (p.first.drawHistory->empty()) {
            p.platform.messages.show("获取网络开奖数据失败！"_gbk, MessageButtons::Ok, MessageIcon::None);
            finished(false);
            return;
          }
          finished(true);
        });
  };
  // At start-up a poll is always due; should one be refused all the same, loading goes on.
  if (!p.first.schedule->startPoll(*p.first.dataService, afterPoll)) afterPoll(false, DrawPair{});
}

void LoadingSteps::loadRecentDraws(int count, DrawHistory& history, std::function<void(bool loaded)> loaded) {
  MainWindowParts& p = *parts_;
  struct Listing {
    bool listed = false;
    DrawTable table;
    std::string error;
  };
  p.first.dataService->call<Listing>(
      [count](DataServiceClient& client) {
        Listing listing;
        listing.listed = client.recentDraws(count, listing.table);
        if (!listing.listed) listing.error = client.lastError();
        return listing;
      },
      [&p, &history, count, loaded = std::move(loaded)](const Listing& listing) {
        if (!listing.listed) {
          p.platform.messages.show("查询最近开奖数据失败！"_gbk + listing.error, MessageButtons::Ok, MessageIcon::None);
          loaded(false);
          return;
        }
        history = createDrawHistory(listing.table, count);
        loaded(true);
      });
}

}  // namespace k3
