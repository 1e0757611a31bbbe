#pragma once
// The process-wide objects of the program, created before any window in a fixed order and
// destroyed by the exit clean-up, each exactly once.
#include <functional>
#include <memory>
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

struct AppInfo;
struct InitConfig;
struct MainWindowParts;
struct PlatformServices;
class ChatWindowFinder;
class DataServiceClient;
class DrawSchedule;
class FormulaNameDispatch;
class GroupSendControl;
class MainWindowController;
class MainWindowView;
class PlanBroadcastList;
class PlanManager;
class ServerClock;
class SettingsFile;
class SplashScreen;
class UpdateOffer;
class UpdaterLauncher;
class 类_按钮矩阵;

struct LongLivedObjects {
  // `exitProgram` is the exit operation, for the objects that end the program.
  LongLivedObjects(const PlatformServices& platform, std::function<void()> exitProgram);
  ~LongLivedObjects();
  LongLivedObjects(const LongLivedObjects&) = delete;
  LongLivedObjects& operator=(const LongLivedObjects&) = delete;

  // Created in declaration order.  The plan list and the main window controller come after
  // the objects they hold on to.
  std::unique_ptr<FormulaNameDispatch> formulaNames;
  std::unique_ptr<AppInfo> appInfo;  // filled by the start routine
  std::unique_ptr<DrawPair> currentDraw;
  std::unique_ptr<MainWindowView> view;
  std::unique_ptr<DataServiceClient> dataService;
  std::unique_ptr<ChatWindowFinder> chatWindows;
  std::unique_ptr<ServerClock> serverClock;
  std::unique_ptr<InitConfig> initConfig;
  std::unique_ptr<PlanManager> plans;
  std::unique_ptr<DrawHistory> drawHistory;
  std::unique_ptr<PlanBroadcastList> broadcast;
  std::unique_ptr<DrawSchedule> schedule;
  std::unique_ptr<DrawPair> newestDraw;
  std::unique_ptr<类_按钮矩阵> plannerGrid;
  int windowReady = 0;
  int recentDrawCount = 0;
  std::string settingsPath;
  // The second creation routine.
  std::unique_ptr<SplashScreen> splash;
  std::unique_ptr<类_按钮矩阵> formulaGrid;
  // The main window's access to its settings, the update offer and the group send.
  std::unique_ptr<SettingsFile> settings;
  std::unique_ptr<UpdaterLauncher> updaterLauncher;
  std::unique_ptr<UpdateOffer> updateOffer;
  std::unique_ptr<GroupSendControl> groupSend;
  std::unique_ptr<MainWindowParts> mainWindowParts;
  std::unique_ptr<MainWindowController> controller;

  // Releases every object, in the order of creation; a second call finds nothing left.
  void destroyInOrder();
};

}  // namespace k3
