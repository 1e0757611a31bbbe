#include "mainwindow/DrawCountdown.h"

#include <string>

#include "text/GbkLiteral.h"
#include "data/DrawHistory.h"
#include "data/service/DrawSchedule.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "platform/UiToolkit.h"

namespace k3 {
namespace {

const std::string& kReconnectingText = "正在重新连接……"_gbk;

}  // namespace

void DrawCountdown::tick() {
  if (tickCount_ < 2) {
    ++tickCount_;
    return;
  }
  tickCount_ = 0;

  MainWindowParts& p = *parts_;
  if (backfillPending_) retryBackfill();
  const std::string remaining = p.schedule.remainingText();
  if (!remaining.empty()) {
    p.view.setCountdownText(remaining);
    return;
  }
  // While the service does not answer the label says so instead of a draw being under way.
  p.view.setCountdownText(p.schedule.lastPollFailed() ? kReconnectingText : "正在开奖……"_gbk);
  p.ui.pumpPendingEvents();
  if (!p.schedule.pollNewDraw(p.newestDraw)) {
    if (p.schedule.lastPollFailed()) p.view.setCountdownText(kReconnectingText);
    return;
  }

  // A copy: the events let run below may start another pass that writes newestDraw.
  const DrawPair arrived = p.newestDraw;
  p.currentDraw = arrived;
  controller_->showCurrentDraw(arrived);
  bool backfilled = false;
  if (HistoryBackfill::needed(p.drawHistory, arrived.latest)) {
    // Draws were missed (a sleep, an outage): the history and the plans are rebuilt with them.
    backfilled = backfill_.run(arrived.latest);
    backfillPending_ = !backfilled;
    passesSinceBackfillTry_ = 0;
  }
  if (!backfilled) {
    p.broadcast.onNewDraw(arrived.latest);
    insertNewestDraw(p.drawHistory, arrived.latest);
    p.view.addHistoryRow(arrived.latest.issue, arrived.latest.numbers);
  }
  p.groupSend.groupSendNow();
}

void DrawCountdown::retryBackfill() {
  if (backfill_.running() || ++passesSinceBackfillTry_ < kBackfillRetryPasses) return;
  passesSinceBackfillTry_ = 0;
  const DrawHistory& history = parts_->drawHistory;
  if (history.empty()) {
    backfillPending_ = false;
    return;
  }
  // A copy: the back-fill replaces the history it comes from.
  const DrawRecord newest = history.front();
  backfillPending_ = !backfill_.run(newest);
}

}  // namespace k3
