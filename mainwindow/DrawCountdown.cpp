#include "mainwindow/DrawCountdown.h"

#include <string>

#include "core/text/GbkLiteral.h"
#include "data/DrawHistory.h"
#include "data/service/DrawSchedule.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "platform/UiToolkit.h"

namespace k3 {

void DrawCountdown::tick() {
  if (tickCount_ < 2) {
    ++tickCount_;
    return;
  }
  tickCount_ = 0;

  MainWindowParts& p = *parts_;
  const std::string remaining = p.schedule.remainingText();
  if (!remaining.empty()) {
    p.view.setCountdownText(remaining);
    return;
  }
  p.view.setCountdownText("正在开奖……"_gbk);
  p.ui.pumpPendingEvents();
  if (!p.schedule.pollNewDraw(p.newestDraw)) return;

  // A copy: the events let run below may start another pass that writes newestDraw.
  const DrawPair arrived = p.newestDraw;
  p.currentDraw = arrived;
  controller_->showCurrentDraw(arrived);
  p.broadcast.onNewDraw(arrived.latest);
  insertNewestDraw(p.drawHistory, arrived.latest);
  p.view.addHistoryRow(arrived.latest.issue, arrived.latest.numbers);
  p.groupSend.groupSendNow();
}

}  // namespace k3
