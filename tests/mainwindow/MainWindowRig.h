#pragma once
// The main window with all it works on: the long-lived objects as the application creates
// them, over the in-memory platform (toolkit, desktop, files, clock, data service, network
// worker) passed in as the program's platform services, with recorders in place of the group
// send and the updater.  The network worker answers at once unless the test holds it.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/LongLivedObjects.h"
#include "data/service/DrawSchedule.h"
#include "data/service/InitConfig.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowHandlers.h"
#include "mainwindow/MainWindowParts.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "platform/PlatformServices.h"
#include "platform/UpdaterLauncher.h"
#include "settings/AppInfo.h"
#include "settings/SettingsFile.h"
#include "tests/support/FakeClipboard.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "tests/support/FakeDesktopWindows.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeNetworkWorker.h"
#include "tests/support/FakeShell.h"
#include "tests/support/FakeUiToolkit.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"

namespace k3::test {

// Thrown by the exit operation, so a test sees the program end where it ends.
struct ProgramEnded {};

struct RecordingGroupSend : GroupSendControl {
  void open() override { ++opens; }
  void groupSendNow() override { ++sends; }
  int opens = 0;
  int sends = 0;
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
  MainWindowRig() {
    service.setRecentDraws(recentDrawsText(50));
    objects.first.formulaNames->compile();
    *objects.first.appInfo = AppInfo::builtIn();
  }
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
  FakeDesktopWindows desktop;
  int exits = 0;

 private:
  RecordingLauncher* madeLauncher_ = nullptr;
  FakeNetworkWorker* madeNetwork_ = nullptr;
  PlatformServices platform_{files,
                             messages,
                             ui,
                             service,
                             clock,
                             clipboard,
                             shell,
                             desktop,
                             [](int) { throw std::logic_error("only the application terminates the process"); },
                             [this] {
                               auto launcher = std::make_unique<RecordingLauncher>();
                               madeLauncher_ = launcher.get();
                               return std::unique_ptr<UpdaterLauncher>(std::move(launcher));
                             },
                             nullptr,
                             [this] {
                               auto worker = std::make_unique<FakeNetworkWorker>(ui);
                               madeNetwork_ = worker.get();
                               return std::unique_ptr<BackgroundWork>(std::move(worker));
                             }};

 public:
  // Made as the application makes them; the start routine's own steps are in the constructor.
  LongLivedObjects objects{platform_, [this] { endProgram(); }};
  RecordingLauncher& launcher = *madeLauncher_;
  FakeNetworkWorker& network = *madeNetwork_;
  RecordingGroupSend& groupSend = recordGroupSend();
  MainWindowHandlers handlers{*objects.mainWindowParts, *objects.controller};

 private:
  // The main window reaches the group send through its place in the objects, so a recorder
  // put there stands in for the window.
  RecordingGroupSend& recordGroupSend() {
    auto recorder = std::make_unique<RecordingGroupSend>();
    RecordingGroupSend& recording = *recorder;
    objects.second.groupSend = std::move(recorder);
    return recording;
  }
  void endProgram() {
    ++exits;
    throw ProgramEnded{};
  }
};

}  // namespace k3::test
