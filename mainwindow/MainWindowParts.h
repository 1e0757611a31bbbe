#pragma once
// The long-lived objects, grouped as the program's two creation routines make them, and the
// main window's view of them.  The application creates and destroys the groups; the
// controller, the countdown and the event handlers reach every object through the view.
#include <functional>
#include <memory>
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

struct AppInfo;
struct InitConfig;
struct PlatformServices;
class BackgroundWork;
class ChatWindowFinder;
class DrawSchedule;
class FormulaNameDispatch;
class GroupSendControl;
class MainWindowView;
class PlanBroadcastList;
class PlanManager;
class ServerClock;
class ServiceCalls;
class SettingsFile;
class SplashScreen;
class UpdateOffer;
class UpdaterLauncher;
class 类_按钮矩阵;

// The first creation routine's objects and the plain globals, in the order it creates them.
struct FirstCreatedObjects {
  std::unique_ptr<FormulaNameDispatch> formulaNames;
  std::unique_ptr<AppInfo> appInfo;  // filled by the start routine
  std::unique_ptr<DrawPair> currentDraw;
  std::unique_ptr<MainWindowView> view;
  // The one thread of the data service's calls, and the calls made through it.
  std::unique_ptr<BackgroundWork> networkWorker;
  std::unique_ptr<ServiceCalls> dataService;
  std::unique_ptr<ChatWindowFinder> chatWindows;
  std::unique_ptr<ServerClock> serverClock;
  std::unique_ptr<InitConfig> initConfig;
  std::unique_ptr<PlanManager> plans;
  std::unique_ptr<DrawHistory> drawHistory;
  std::unique_ptr<PlanBroadcastList> broadcast;
  std::unique_ptr<DrawSchedule> schedule;
  std::unique_ptr<DrawPair> newestDraw;
  std::unique_ptr<类_按钮矩阵> plannerGrid;
  int windowReady = 0;  // 1 once the window has loaded
  int recentDrawCount = 0;
  std::string settingsPath;
};

// The second creation routine's objects, made right after the first ones, in its order.
// The settings, the update offer and the group send are the main window's access to them.
struct SecondCreatedObjects {
  std::unique_ptr<SplashScreen> splash;
  std::unique_ptr<类_按钮矩阵> formulaGrid;
  std::unique_ptr<SettingsFile> settings;
  std::unique_ptr<UpdaterLauncher> updaterLauncher;
  std::unique_ptr<UpdateOffer> updateOffer;
  std::unique_ptr<GroupSendControl> groupSend;
};

struct MainWindowParts {
  const PlatformServices& platform;
  FirstCreatedObjects& first;
  SecondCreatedObjects& second;
  // The one exit operation: clean-up, then the end of the process.  It does not come back.
  std::function<void()> exitProgram;
};

}  // namespace k3
