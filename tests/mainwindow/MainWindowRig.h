#pragma once
// The main window with all it works on, over the in-memory toolkit, desktop, files, clock
// and data service: the same objects the application creates, with recorders in place of
// the group send and the updater.
#include <cstdio>
#include <string>
#include <vector>

#include "core/AppInfo.h"
#include "core/SettingsFile.h"
#include "core/UpdateOffer.h"
#include "platform/UpdaterLauncher.h"
#include "text/GbkLiteral.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/InitConfig.h"
#include "data/service/ServerClock.h"
#include "grid/ButtonMatrix.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/MessageSender.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowController.h"
#include "mainwindow/MainWindowHandlers.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "mainwindow/SplashScreen.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeShell.h"
#include "tests/support/FakeUiToolkit.h"
#include "tests/support/RecordingMessageBoxes.h"

namespace k3::test {

// Thrown by the exit operation, so a test sees the program end where it ends.
struct ProgramEnded {};

struct RecordingGroupSend : GroupSendControl {
  void open() override { ++opens; }
  void groupSendNow() override { ++sends; }
  int opens = 0;
  int sends = 0;
};

struct RecordingSender : MessageSender {
  void sendToChecked(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

struct RecordingLauncher : UpdaterLauncher {
  void launchUpdater(const std::string& shortName, const std::string& currentVersion, const std::string& newestVersion,
                     const std::string& updateUrl, const std::string& executableName) override {
    launches.push_back({shortName, currentVersion, newestVersion, updateUrl, executableName});
  }
  std::vector<std::vector<std::string>> launches;
};

// The recent-draws text of `count` draws, newest first, the newest being issue `newest` of
// 2026-12-11 (041 at 15:20 is the fake service's newest draw); the ones before it ten minutes
// apart.  Issues past 082 fall on the day after, issues below 001 on the days before.
inline std::string recentDrawsText(int count, int newest = 41) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int n = newest - i;
    const int dayOffset = n > 0 ? (n - 1) / 82 : -((82 - n) / 82);
    const int issue = n - dayOffset * 82;
    const int minutes = ((15 * 60 + 20 + 10 * (n - 41)) % 1440 + 1440) % 1440;
    const int a = issue % 6 + 1, b = issue / 6 % 6 + 1, c = (issue + 3) % 6 + 1;
    char line[96];
    std::snprintf(line, sizeof line, "%s202612%02d|+|%03d|+|2026-12-%02d %02d:%02d:00|+|%d,%d,%d|+|%d", i ? "\r\n" : "",
                  11 + dayOffset, issue, 11 + dayOffset, minutes / 60, minutes % 60, a, b, c, a + b + c);
    text += line;
  }
  return text;
}

class MainWindowRig {
 public:
  MainWindowRig() { service.setRecentDraws(recentDrawsText(50)); }
  MainWindowRig(const MainWindowRig&) = delete;
  MainWindowRig& operator=(const MainWindowRig&) = delete;

  // Loads the main window and lets its first activation run, as the application does;
  // false when the program ended meanwhile.
  bool start() {
    return survives([this] {
      ui.loadWindow(mainWindowDesign(), handlers);
      ui.deliverWaitingEvents();
    });
  }
  // Runs what the user or the clock does; false when it ended the program.
  template <typename Action>
  bool survives(Action action) {
    try {
      action();
      return true;
    } catch (const ProgramEnded&) {
      return false;
    }
  }

  WindowId mainWindow() const { return ui.windowsNamed("MainWindow").front(); }
  ControlRef control(const std::string& name) const { return ui.control(mainWindow(), name); }
  std::string text(const std::string& name) const { return ui.text(control(name)); }
  std::vector<ControlRef> plannerButtons() const { return ui.copiesOf(control("超级按钮_计划员"_gbk)); }
  std::vector<ControlRef> formulaButtons() const { return ui.copiesOf(control("超级按钮_公式"_gbk)); }
  ControlRef formulaButton(const std::string& caption) const {
    for (const ControlRef& button : formulaButtons()) {
      if (ui.text(button) == caption) return button;
    }
    return {};
  }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : messages.shown) texts.push_back(shown.text);
    return texts;
  }
  std::string settingsFile() const {
    const auto found = files.files.find(settingsPathIn(files.currentDir));
    return found == files.files.end() ? std::string() : found->second;
  }

  FakeUiToolkit ui;
  RecordingMessageBoxes messages;
  FakeFileSystem files;
  FakeClipboard clipboard;
  FakeShell shell;
  FakeClock clock;
  FakeDataService service;
  AppInfo appInfo = AppInfo::builtIn();
  FormulaNameDispatch dispatch;
  DataServiceClient client{service, clock};
  ServerClock serverClock{clock};
  DrawSchedule schedule{client, serverClock, clock};
  InitConfig initConfig;
  PlanManager plans{dispatch};
  DrawPair currentDraw;
  DrawPair newestDraw;
  DrawHistory drawHistory;
  int recentDrawCount = 0;
  int windowReady = 0;
  std::string settingsPath;
  SettingsFile settings{files, settingsPath, appInfo.shortName};
  类_按钮矩阵 plannerGrid{messages, ui};
  类_按钮矩阵 formulaGrid{messages, ui};
  RecordingSender sender;
  PlanBroadcastList broadcast{ui, plans, drawHistory, sender};
  MainWindowView view{ui};
  int exits = 0;
  SplashScreen splash{ui, [this] { endProgram(); }};
  RecordingLauncher launcher;
  UpdateOffer updateOffer{appInfo, messages, launcher, [this] {
                            splash.close();
                            ui.pumpPendingEvents();
                          }};
  RecordingGroupSend groupSend;
  MainWindowParts parts{
      .ui = ui,
      .messages = messages,
      .files = files,
      .clipboard = clipboard,
      .shell = shell,
      .appInfo = appInfo,
      .client = client,
      .schedule = schedule,
      .initConfig = initConfig,
      .plans = plans,
      .currentDraw = currentDraw,
      .newestDraw = newestDraw,
      .drawHistory = drawHistory,
      .recentDrawCount = recentDrawCount,
      .windowReady = windowReady,
      .settingsPath = settingsPath,
      .settings = settings,
      .plannerGrid = plannerGrid,
      .formulaGrid = formulaGrid,
      .broadcast = broadcast,
      .view = view,
      .splash = splash,
      .updateOffer = updateOffer,
      .groupSend = groupSend,
      .exitProgram = [this] { endProgram(); },
  };
  MainWindowController controller{parts};
  MainWindowHandlers handlers{parts, controller};

 private:
  void endProgram() {
    ++exits;
    throw ProgramEnded{};
  }
};

}  // namespace k3::test
