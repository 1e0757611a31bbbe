/*
 * Builds the program's process-wide objects from the platform services and tears them down again.
 * Members are constructed in their declaration order, and later ones take references to earlier
 * ones: the broadcast list to the plans, draw history and chat finder, the schedule to the data
 * service and server clock, and the main window parts to nearly all of them. Reordering the
 * members in the header therefore changes what already exists when each constructor runs.
 * destroyInOrder releases everything in that same order and resets the plain fields, and the
 * destructor calls it again, where it then finds only null pointers.
 */
#include "core/entry/LongLivedObjects.h"

#include "core/AppInfo.h"
#include "platform/PlatformServices.h"
#include "core/SettingsFile.h"
#include "core/UpdateOffer.h"
#include "core/UpdaterNotAvailable.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/InitConfig.h"
#include "data/service/ServerClock.h"
#include "grid/ButtonMatrix.h"
#include "groupsend/ChatWindowFinder.h"
#include "groupsend/GroupSendWindow.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/SplashScreen.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "platform/UiToolkit.h"

namespace k3 {

// The initializers are listed in member order, though the header's order is what decides; settings
// and updateOffer are given appInfo while it is still default-constructed, before the start
// routine fills it.
LongLivedObjects::LongLivedObjects(const PlatformServices& platform, std::function<void()> exitProgram)
    : formulaNames(std::make_unique<FormulaNameDispatch>()),
      appInfo(std::make_unique<AppInfo>()),
      currentDraw(std::make_unique<DrawPair>()),
      view(std::make_unique<MainWindowView>(platform.ui)),
      dataService(std::make_unique<DataServiceClient>(platform.http, platform.clock)),
      chatWindows(std::make_unique<ChatWindowFinder>(platform.ui, platform.desktop)),
      serverClock(std::make_unique<ServerClock>(platform.clock)),
      initConfig(std::make_unique<InitConfig>()),
      plans(std::make_unique<PlanManager>(*formulaNames)),
      drawHistory(std::make_unique<DrawHistory>()),
      broadcast(std::make_unique<PlanBroadcastList>(platform.ui, *plans, *drawHistory, *chatWindows)),
      schedule(std::make_unique<DrawSchedule>(*dataService, *serverClock, platform.clock)),
      newestDraw(std::make_unique<DrawPair>()),
      plannerGrid(std::make_unique<类_按钮矩阵>(platform.messages, platform.ui)),
      splash(std::make_unique<SplashScreen>(platform.ui, exitProgram)),
      formulaGrid(std::make_unique<类_按钮矩阵>(platform.messages, platform.ui)),
      settings(std::make_unique<SettingsFile>(platform.files, settingsPath, appInfo->shortName)),
      updaterLauncher(platform.makeUpdaterLauncher ? platform.makeUpdaterLauncher()
                                                   : std::make_unique<UpdaterNotAvailable>(platform.messages)),
      updateOffer(std::make_unique<UpdateOffer>(*appInfo, platform.messages, *updaterLauncher,
                                                [this, &ui = platform.ui] {
                                                  // The lambda captures this and reads splash only
                                                  // when the prompt is about to show, so it closes
                                                  // whichever splash exists then and lets pending
                                                  // window events run.
                                                  splash->close();
                                                  ui.pumpPendingEvents();
                                                })),
      groupSend(std::make_unique<GroupSendWindow>(platform.ui, platform.messages, platform.files, platform.clock,
                                                  *chatWindows, *broadcast, *currentDraw)),
      mainWindowParts(std::make_unique<MainWindowParts>(MainWindowParts{
          .ui = platform.ui,
          .messages = platform.messages,
          .files = platform.files,
          .clipboard = platform.clipboard,
          .shell = platform.shell,
          .appInfo = *appInfo,
          .client = *dataService,
          .schedule = *schedule,
          .initConfig = *initConfig,
          .plans = *plans,
          .currentDraw = *currentDraw,
          .newestDraw = *newestDraw,
          .drawHistory = *drawHistory,
          .recentDrawCount = recentDrawCount,
          .windowReady = windowReady,
          .settingsPath = settingsPath,
          .settings = *settings,
          .plannerGrid = *plannerGrid,
          .formulaGrid = *formulaGrid,
          .broadcast = *broadcast,
          .view = *view,
          .splash = *splash,
          .updateOffer = *updateOffer,
          .groupSend = *groupSend,
          .exitProgram = exitProgram,
      })),
      controller(std::make_unique<MainWindowController>(*mainWindowParts)) {}

// After an explicit destroyInOrder, every reset here acts on null and does nothing.
LongLivedObjects::~LongLivedObjects() { destroyInOrder(); }

void LongLivedObjects::destroyInOrder() {
  // No destructor here reaches another object, so each goes in the order it came.
  formulaNames.reset();
  appInfo.reset();
  currentDraw.reset();
  view.reset();
  dataService.reset();
  chatWindows.reset();
  serverClock.reset();
  initConfig.reset();
  plans.reset();
  drawHistory.reset();
  broadcast.reset();
  schedule.reset();
  newestDraw.reset();
  plannerGrid.reset();
  // The plain fields go back to their initial values, so a cleaned-up struct reads like a freshly
  // declared one.
  windowReady = 0;
  recentDrawCount = 0;
  settingsPath.clear();
  splash.reset();
  formulaGrid.reset();
  settings.reset();
  updaterLauncher.reset();
  updateOffer.reset();
  groupSend.reset();
  mainWindowParts.reset();
  controller.reset();
}

}  // namespace k3
