#include "mainwindow/DrawCountdown.h"

#include <string>

#include "data/DrawHistory.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServiceCalls.h"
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
  // One call of the countdown at a time: a poll waits for the reload before it, and the other way round.
  if (backfill_.holeOpen() && !p.first.schedule->pollOutstanding()) retryBackfill();
  const std::string remaining = p.first.schedule->remainingText();
  if (!remaining.empty()) {
    p.first.view->setCountdownText(remaining);
    return;
  }
  // While the service does not answer the label says so instead of a draw being under way.
  p.first.view->setCountdownText(p.first.schedule->lastPollFailed() ? kReconnectingText : "正在开奖……"_gbk);
  if (backfill_.running()) return;
  // Refused while the last poll is still out or the next is not due yet.
  p.first.schedule->startPoll(*p.first.dataService,
                              [this](bool accepted, const DrawPair& pair) { onPollAnswered(accepted, pair); });
}

void DrawCountdown::onPollAnswered(bool accepted, const DrawPair& pair) {
  MainWindowParts& p = *parts_;
  if (!accepted) {
    if (p.first.schedule->lastPollFailed()) p.first.view->setCountdownText(kReconnectingText);
    return;
  }
  *p.first.newestDraw = pair;
  // A copy: the reload's answer comes later, and goes on with this draw.
  const DrawPair arrived = pair;
  *p.first.currentDraw = arrived;
  controller_->showCurrentDraw(arrived);
  const bool holeWasOpen = backfill_.holeOpen();
  if (holeWasOpen || HistoryBackfill::needed(*p.first.drawHistory, arrived.latest)) {
    // Draws were missed (a sleep, an outage): the history and the plans are rebuilt with them.
    passesSinceBackfillTry_ = 0;
    if (backfill_.run(arrived.latest,
                      [this, arrived, holeWasOpen](bool rebuilt) { finishArrival(arrived, holeWasOpen, rebuilt); })) {
      return;
    }
  }
  finishArrival(arrived, holeWasOpen, false);
}

void DrawCountdown::finishArrival(const DrawPair& arrived, bool holeWasOpen, bool rebuilt) {
  MainWindowParts& p = *parts_;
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
  const auto releaseHeldSend = [this](bool) {
    if (sendHeld_ && !backfill_.holeOpen()) {
      sendHeld_ = false;
      parts_->second.groupSend->groupSendNow();
    }
  };
  // No hole left to fill: a draw still held goes out now.
  if (!backfill_.retry(releaseHeldSend)) releaseHeldSend(false);
}

}  // namespace k3
