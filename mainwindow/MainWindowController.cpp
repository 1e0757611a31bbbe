/*
 * Holds the main window's shared MainWindowParts and starts its two start-up phases. Each phase
 * builds a steps object that runs and is gone when the statement ends, while its finished callback
 * runs later from the message loop. applyFormulaPeriods and showCurrentDraw are called back by
 * LoadingSteps and DrawCountdown.
 */
#include "mainwindow/MainWindowController.h"

#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/LoadingSteps.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/PreparationSteps.h"
#include "plan/PlanManager.h"
#include "platform/PlatformServices.h"
#include "platform/UiToolkit.h"
#include "settings/SettingsFile.h"
#include "text/GbkLiteral.h"

namespace k3 {

void MainWindowController::prepareWindow(const std::string& formulaList, ControlRef plannerTemplate,
                                         ControlRef formulaTemplate, ControlRef planBox,
                                         std::function<void(bool ready)> finished) {
  PreparationSteps(*parts_).run(formulaList, plannerTemplate, formulaTemplate, planBox, std::move(finished));
}

void MainWindowController::loadData(std::function<void(bool ready)> finished) {
  // The temporary ends with this statement, which is why LoadingSteps carries on with copies of
  // itself in its callbacks.
  LoadingSteps(*parts_, *this).run(std::move(finished));
}

void MainWindowController::applyFormulaPeriods() {
  MainWindowParts& p = *parts_;
  // Entries are cleared before the new length is set, and the history, held newest first, is then
  // replayed oldest first so every plan sees the draws in issue order.
  p.first.plans->clearEntries();
  const int periods = p.first.view->formulaPeriods();
  p.first.plans->setPlanLength(periods, "", false);
  for (auto draw = p.first.drawHistory->rbegin(); draw != p.first.drawHistory->rend(); ++draw)
    p.first.broadcast->onNewDraw(*draw);
  // Saved as text; the created handler reads it back and falls back to the default outside 1 to 3.
  p.second.settings->writeSetting("公式期数"_gbk, std::to_string(periods));
}

void MainWindowController::showCurrentDraw(const DrawPair& pair) {
  MainWindowParts& p = *parts_;
  p.first.view->showDraw("当前期号:"_gbk + pair.latest.issue, pair.latest.numbers);
  // Pumping events lets the labels redraw before the caller goes on.
  p.platform.ui.pumpPendingEvents();
}

}  // namespace k3
