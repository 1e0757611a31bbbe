#include "mainwindow/DrawCountdown.h"

#include <string>

#include "data/DrawHistory.h"
#include "data/service/DrawSchedule.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "platform/PlatformServices.h"
#include "platform/UiToolkit.h"
#include "text/GbkLiteral.h"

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
  if (backfill_.holeOpen()) retryBackfill();
  const std::string remaining = p.first.schedule->remainingText();
  if (!remaining.empty()) {
    p.first.view->setCountdownText(remaining);
    return;
  }
  // While the service does not answer the label says so instead of a draw being under way.
  p.first.view->setCountdownText(p.first.schedule->lastPollFailed() ? kReconnectingText : "正在开奖……"_gbk);
  p.platform.ui.pumpPendingEvents();
  if (!p.first.schedule->pollNewDraw(*p.first.newestDraw)) {
    if (p.first.schedule->lastPollFailed()) p.first.view->setCountdownText(kReconnectingText);
    return;
  }

  // A copy: the events let run below may start another pass that writes newestDraw.
  const DrawPair arrived = *p.first.newestDraw;
  *p.first.currentDraw = arrived;
  controller_->showCurrentDraw(arrived);
  const bool holeWasOpen = backfill_.holeOpen();
  bool rebuilt = false;
  if (holeWasOpen || HistoryBackfill::needed(*p.first.drawHistory, arrived.latest)) {
    // Draws were missed (a sleep, an outage): the history and the plans are rebuilt with them.
    rebuilt = backfill_.run(arrived.latest);
    passesSinceBackfillTry_ = 0;
  }
  if (!rebuilt) {
    p.first.broadcast->onNewDraw(arrived.latest);
    insertNewestDraw(*p.first.drawHistory, arrived.latest);
    p.first.view->addHistoryRow(arrived.latest.issue, arrived.latest.numbers);
  }
  // A draw whose hole has just opened waits for the retries; one that comes while the hole is
  // still open goes out as it stands, so the groups never wait longer than a draw.
  sendHeld_ = backfill_.holeOpen() && !holeWasOpen;
  if (!sendHeld_) p.second.groupSend->groupSendNow();
}

void DrawCountdown::retryBackfill() {
  if (backfill_.running() || ++passesSinceBackfillTry_ < kBackfillRetryPasses) return;
  passesSinceBackfillTry_ = 0;
  backfill_.retry();
  if (sendHeld_ && !backfill_.holeOpen()) {
    sendHeld_ = false;
    parts_->second.groupSend->groupSendNow();
  }
}

}  // namespace k3
