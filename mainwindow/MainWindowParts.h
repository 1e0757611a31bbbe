#pragma once
// The long-lived objects and services the main window's logic works on, reached directly.
// The application owns them all; this only names them for the controller, the countdown and
// the event handlers.
#include <functional>
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

struct AppInfo;
struct InitConfig;
class Clipboard;
class DataServiceClient;
class DrawSchedule;
class FileSystem;
class GroupSendControl;
class MainWindowView;
class MessageBoxes;
class PlanBroadcastList;
class PlanManager;
class SettingsFile;
class Shell;
class SplashScreen;
class UiToolkit;
class UpdateOffer;
class 类_按钮矩阵;

struct MainWindowParts {
  UiToolkit& ui;
  MessageBoxes& messages;
  FileSystem& files;
  Clipboard& clipboard;
  Shell& shell;
  const AppInfo& appInfo;
  DataServiceClient& client;
  DrawSchedule& schedule;
  InitConfig& initConfig;
  PlanManager& plans;
  DrawPair& currentDraw;
  DrawPair& newestDraw;
  DrawHistory& drawHistory;
  int& recentDrawCount;
  int& windowReady;  // 1 once the window has loaded
  std::string& settingsPath;
  SettingsFile& settings;
  类_按钮矩阵& plannerGrid;
  类_按钮矩阵& formulaGrid;
  PlanBroadcastList& broadcast;
  MainWindowView& view;
  SplashScreen& splash;
  UpdateOffer& updateOffer;
  GroupSendControl& groupSend;
  // The one exit operation: clean-up, then the end of the process.  It does not come back.
  std::function<void()> exitProgram;
};

}  // namespace k3
