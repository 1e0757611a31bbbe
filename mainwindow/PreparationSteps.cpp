/*
 * Prepares the main window in order: splash, service init on the network worker, update check,
 * planner and formula grids, then the plan box. `run` chains these steps through the init call's
 * completion. The planner grid and the formula grid each lay out button copies from a template.
 * The canvases and the template are sized from the grid's extent and the planner area's width.
 */
#include "mainwindow/PreparationSteps.h"

#include "data/service/DataServiceClient.h"
#include "data/service/InitConfig.h"
#include "data/service/ServiceCalls.h"
#include "grid/ButtonMatrix.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/ServiceEndpoints.h"
#include "mainwindow/SplashScreen.h"
#include "mainwindow/UpdateOffer.h"
#include "plan/PlanManager.h"
#include "platform/MessageBoxes.h"
#include "platform/PlatformServices.h"
#include "platform/UiToolkit.h"
#include "settings/AppInfo.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"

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
  // Canvas 画板3's width less a margin on each side. For example, a 700-wide canvas leaves 680.
  const int available =
      p.platform.ui.bounds(p.platform.ui.control(templateButton.window, "画板3"_gbk)).width - 2 * kGridLeft;
  Rect button = p.platform.ui.bounds(templateButton);
  // With 8 columns of width 80 and gaps of 20, the row needs 8·80 + 7·20 = 780. If 780 fits in the
  // available width, the template is left alone.
  if (columns * button.width + (columns - 1) * kColumnGap <= available) return;
  // For an available width of 680: (680 − 140) / 8 = 67, so each button becomes 67 wide. For an
  // available width of 580, the result is 55, which is below the minimum, so the template keeps
  // its width.
  const int narrowed = (available - (columns - 1) * kColumnGap) / columns;
  if (narrowed < kMinimumPlannerWidth) return;
  button.width = narrowed;
  p.platform.ui.setBounds(templateButton, button);
}

void PreparationSteps::run(const std::string& formulaList, ControlRef plannerTemplate, ControlRef formulaTemplate,
                           ControlRef planBox, Finished finished) {
  MainWindowParts& p = *parts_;
  // The splash stays up across the asynchronous init. Each failure path and the success path close
  // it before `finished` runs.
  p.second.splash->show("正在连接服务器……"_gbk);
  // The steps object is gone by the time the answer comes: the rest works on a copy.
  connectDataService([steps = *this, formulaList, plannerTemplate, formulaTemplate, planBox,
                      finished = std::move(finished)](bool connected) mutable {
    MainWindowParts& p = *steps.parts_;
    // `initConfig` was filled by connectDataService just before `connected(true)`. On a failed
    // connection, the splash was already closed there, and this second close only returns false.
    if (!connected || !steps.checkForUpdate(p.first.initConfig->latestVersion, p.first.initConfig->updateUrl)) {
      p.second.splash->close();
      finished(false);
      return;
    }
    // Planner buttons come first so the first planner is set on the plan manager before the
    // formula grid and the plan box are bound.
    steps.buildPlannerButtons(p.first.appInfo->plannerNames, plannerTemplate);
    steps.buildFormulaButtons(formulaList, formulaTemplate);
    p.first.broadcast->bindPlanBox(planBox);
    p.second.splash->close();
    finished(true);
  });
}

void PreparationSteps::connectDataService(std::function<void(bool connected)> connected) {
  MainWindowParts& p = *parts_;
  struct Connection {
    bool connected = false;
    std::string error;
    InitConfig config;
  };
  const int appId = toInt(p.first.appInfo->appId);
  // The first lambda runs on the network worker and captures only the app id. The second receives
  // its Connection result.
  p.first.dataService->call<Connection>(
      [appId](DataServiceClient& client) {
        Connection connection;
        // The `||` means the fallback endpoint is tried only when the primary init fails. On a
        // double failure, `lastError` describes the fallback attempt.
        connection.connected = client.init(primaryInitEndpoint(), appId) || client.init(fallbackInitEndpoint(), appId);
        if (connection.connected) {
          client.getInitConfig(connection.config);
        } else {
          connection.error = client.lastError();
        }
        return connection;
      },
      [&p, connected = std::move(connected)](const Connection& connection) {
        if (!connection.connected) {
          p.second.splash->close();
          p.platform.messages.show(connection.error, MessageButtons::Ok, MessageIcon::None);
          connected(false);
          return;
        }
        *p.first.initConfig = connection.config;
        connected(true);
      });
}

bool PreparationSteps::checkForUpdate(const std::string& latestVersion, const std::string& updateUrl) {
  return parts_->second.updateOffer->checkForUpdate(latestVersion, updateUrl);
}

void PreparationSteps::buildFormulaButtons(const std::string& formulaList, ControlRef templateButton) {
  MainWindowParts& p = *parts_;
  // The list splits into buttons on spaces within a row and on CRLF between rows.
  p.second.formulaGrid->初始化(formulaList, " ", "\r\n", true);
  p.second.formulaGrid->复制矩阵(templateButton, kFormulaTop, kGridLeft, kRowGap, kColumnGap, true);
  int bottom = 0;
  int right = 0;
  p.second.formulaGrid->gridExtent(bottom, right);
  const ControlRef canvas = p.platform.ui.control(templateButton.window, "画板1"_gbk);
  Rect bounds = p.platform.ui.bounds(canvas);
  // The canvas height follows the lowest button plus the margin. For example, a grid bottom of 200
  // gives a height of 208.
  bounds.height = bottom + kCanvasBottomMargin;
  p.platform.ui.setBounds(canvas, bounds);
}

void PreparationSteps::buildPlannerButtons(const std::string& plannerNames, ControlRef templateButton) {
  MainWindowParts& p = *parts_;
  p.first.plannerGrid->初始化(plannerNames, " ", "\r\n", true);
  // The template is fitted before the matrix is copied from it, so the fitting sees the final
  // column count.
  fitPlannerRow(p.first.plannerGrid->columnCount(), templateButton);
  p.first.plannerGrid->复制矩阵(templateButton, kPlannerTop, kGridLeft, kRowGap, kColumnGap, true);
  ControlRef first;
  // When there is no button at row 1, column 1 (for example, with no planner names), no planner is
  // checked or set.
  if (!p.first.plannerGrid->取按钮_索引(1, 1, first)) return;
  p.platform.ui.setChecked(first, true);
  p.first.plans->setPlanner(p.platform.ui.text(first));
}

}  // namespace k3
