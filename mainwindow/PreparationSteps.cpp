#include "mainwindow/PreparationSteps.h"

#include "core/AppInfo.h"
#include "core/UpdateOffer.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "data/service/DataServiceClient.h"
#include "grid/ButtonMatrix.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/ServiceEndpoints.h"
#include "mainwindow/SplashScreen.h"
#include "plan/PlanManager.h"
#include "platform/MessageBoxes.h"
#include "platform/UiToolkit.h"

namespace k3 {
namespace {

constexpr int kPlannerTop = 20;
constexpr int kFormulaTop = 4;
constexpr int kGridLeft = 10;
constexpr int kRowGap = 1;
constexpr int kColumnGap = 20;
constexpr int kCanvasBottomMargin = 8;
// Narrower than this a planner's name no longer fits its button.
constexpr int kMinimumPlannerWidth = 64;

}  // namespace

void PreparationSteps::fitPlannerRow(int columns, ControlRef templateButton) {
  MainWindowParts& p = *parts_;
  if (columns < 1) return;
  const int available = p.ui.bounds(p.ui.control(templateButton.window, "画板3"_gbk)).width - 2 * kGridLeft;
  Rect button = p.ui.bounds(templateButton);
  if (columns * button.width + (columns - 1) * kColumnGap <= available) return;
  const int narrowed = (available - (columns - 1) * kColumnGap) / columns;
  if (narrowed < kMinimumPlannerWidth) return;
  button.width = narrowed;
  p.ui.setBounds(templateButton, button);
}

bool PreparationSteps::run(const std::string& formulaList, ControlRef plannerTemplate, ControlRef formulaTemplate,
                           ControlRef planBox) {
  MainWindowParts& p = *parts_;
  p.splash.show("正在连接服务器……"_gbk);
  if (!connectDataService()) {
    p.splash.close();
    return false;
  }
  if (!checkForUpdate(p.initConfig.latestVersion, p.initConfig.updateUrl)) {
    p.splash.close();
    return false;
  }
  buildPlannerButtons(p.appInfo.plannerNames, plannerTemplate);
  buildFormulaButtons(formulaList, formulaTemplate);
  p.broadcast.bindPlanBox(planBox);
  p.splash.close();
  return true;
}

bool PreparationSteps::connectDataService() {
  MainWindowParts& p = *parts_;
  const int appId = toInt(p.appInfo.appId);
  const auto letEventsRun = [&p] { p.ui.pumpPendingEvents(); };
  if (!p.client.init(primaryInitEndpoint(), appId, letEventsRun) &&
      !p.client.init(fallbackInitEndpoint(), appId, letEventsRun)) {
    p.splash.close();
    p.messages.show(p.client.lastError(), MessageButtons::Ok, MessageIcon::None);
    return false;
  }
  p.client.getInitConfig(p.initConfig);
  return true;
}

bool PreparationSteps::checkForUpdate(const std::string& latestVersion, const std::string& updateUrl) {
  return parts_->updateOffer.checkForUpdate(latestVersion, updateUrl);
}

void PreparationSteps::buildFormulaButtons(const std::string& formulaList, ControlRef templateButton) {
  MainWindowParts& p = *parts_;
  p.formulaGrid.初始化(formulaList, " ", "\r\n", true);
  p.formulaGrid.复制矩阵(templateButton, kFormulaTop, kGridLeft, kRowGap, kColumnGap, true);
  int bottom = 0;
  int right = 0;
  p.formulaGrid.gridExtent(bottom, right);
  const ControlRef canvas = p.ui.control(templateButton.window, "画板1"_gbk);
  Rect bounds = p.ui.bounds(canvas);
  bounds.height = bottom + kCanvasBottomMargin;
  p.ui.setBounds(canvas, bounds);
}

void PreparationSteps::buildPlannerButtons(const std::string& plannerNames, ControlRef templateButton) {
  MainWindowParts& p = *parts_;
  p.plannerGrid.初始化(plannerNames, " ", "\r\n", true);
  fitPlannerRow(p.plannerGrid.columnCount(), templateButton);
  p.plannerGrid.复制矩阵(templateButton, kPlannerTop, kGridLeft, kRowGap, kColumnGap, true);
  ControlRef first;
  if (!p.plannerGrid.取按钮_索引(1, 1, first)) return;
  p.ui.setChecked(first, true);
  p.plans.setPlanner(p.ui.text(first));
}

}  // namespace k3
