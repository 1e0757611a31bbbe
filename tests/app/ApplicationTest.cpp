// The whole program over the in-memory platform: start-up in its order, the main window
// connected and loaded through the real wiring, and every way out through the one exit.
#include <gtest/gtest.h>

#include <functional>

#include "app/Application.h"
#include "app/LongLivedObjects.h"
#include "data/service/InitConfig.h"
#include "plan/PlanManager.h"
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

namespace k3 {
namespace {

// Thrown by the exit operation given to the application, so run() unwinds at the point of exit
// instead of ending the test process; carries the code passed to that operation.
struct ProgramEnded {
  int code;
};

class ApplicationTest : public testing::Test {
 protected:
  // Runs the program until it ends; returns its exit code.
  int runToEnd() {
    try {
      app.run();
    } catch (const ProgramEnded& ended) {
      return ended.code;
    }
    // Reached only when run() returned without the exit operation throwing; -1 can never equal the
    // expected 0.
    ADD_FAILURE() << "the program did not end through the exit operation";
    return -1;
  }
  // The first window the fake toolkit made under that name; front() needs a non-empty list, so
  // call this only once the main window exists, as inside duringLoop.
  WindowId mainWindow() const { return ui.windowsNamed("MainWindow").front(); }

  test::FakeFileSystem files;
  test::RecordingMessageBoxes messages;
  test::FakeUiToolkit ui;
  test::FakeDataService service;
  test::FakeClock clock;
  test::FakeClipboard clipboard;
  test::FakeShell shell;
  test::FakeDesktopWindows desktop;
  // Counts calls of the exit operation; the lambda below increments it before throwing.
  int terminations = 0;
  // Positional members in PlatformServices order: the fakes, the exit operation, two null entries,
  // then a factory that gives each background work a FakeNetworkWorker bound to the same toolkit.
  Application app{PlatformServices{
      files, messages, ui, service, clock, clipboard, shell, desktop,
      [this](int code) {
        ++terminations;
        throw ProgramEnded{code};
      },
      nullptr, nullptr,
      [this] { return std::unique_ptr<BackgroundWork>(std::make_unique<test::FakeNetworkWorker>(ui)); }}};
};

TEST_F(ApplicationTest, LeftoverUpdaterIsRemovedBeforeTheWindowOpens) {
  const std::string updater = "C:\\k3\\更新器.exe"_gbk;
  files.files[updater] = "MZ";
  files.files["C:\\k3\\other.exe"] = "MZ";
  std::optional<bool> updaterThereAtConnect;
  // Records the updater's presence at the first exchange with the data service only; later
  // exchanges leave the recorded value alone.
  service.duringExchange = [&] {
    if (!updaterThereAtConnect) updaterThereAtConnect = files.fileExists(updater);
  };
  EXPECT_EQ(runToEnd(), 0);
  // False rather than an empty optional: an exchange did happen, and by then the updater was
  // already gone, so removal comes before connecting.
  EXPECT_EQ(updaterThereAtConnect, false);
  // Only the updater's own path is removed; another executable in the same folder stays.
  EXPECT_TRUE(files.fileExists("C:\\k3\\other.exe"));
  // The updater path is still reported after its file is removed.
  EXPECT_EQ(app.updaterPath(), updater);
}

TEST_F(ApplicationTest, AnUndeletableUpdaterDoesNotStopStartUp) {
  const std::string updater = "C:\\k3\\更新器.exe"_gbk;
  files.files[updater] = "MZ";
  // The fake refuses to delete a read-only file, so the removal fails.
  files.readOnly.insert(updater);
  bool running = false;
  // Sampled inside the message loop: windowReady equal to 1 there shows start-up reached the
  // loaded main window despite the failed removal, and the empty message list shows the failure
  // was not reported.
  ui.duringLoop = [&] { running = app.objects()->first.windowReady == 1; };
  EXPECT_EQ(runToEnd(), 0);
  EXPECT_TRUE(running);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ApplicationTest, TheMainWindowRunsConnectedAndLoaded) {
  // Every check runs inside the message loop, while the long-lived objects exist; by the time
  // run() ends they are released.
  ui.duringLoop = [&] {
    LongLivedObjects& objects = *app.objects();
    EXPECT_EQ(ui.window(mainWindow()).caption, "曜衡江苏快3全能版"_gbk);
    EXPECT_EQ(objects.first.initConfig->drawUrl, test::FakeDataService::kDrawUrl);
    EXPECT_EQ(objects.first.plans->getSlotCount(), 16);
    EXPECT_EQ(objects.first.plans->plannerNameText(), "红马计划"_gbk);
    EXPECT_EQ(objects.first.drawHistory->size(), 50u);
    EXPECT_EQ(objects.first.currentDraw->latest.issue, "041");
    // The settings file in the fake's current directory, as settingsPathIn builds it.
    EXPECT_EQ(objects.first.settingsPath, "C:\\work\\配置.ini"_gbk);
    EXPECT_EQ(ui.timerPeriod(ui.control(mainWindow(), "时钟_剩余开奖时间"_gbk)), 100);
    EXPECT_EQ(ui.windowNamed("SplashWindow"_gbk), 0);
    EXPECT_EQ(ui.copiesOf(ui.control(mainWindow(), "超级按钮_计划员"_gbk)).size(), 8u);
    EXPECT_EQ(ui.invalidUses, 0);
    // Copying goes to the desktop's clipboard.
    ASSERT_TRUE(ui.click(ui.copiesOf(ui.control(mainWindow(), "超级按钮_公式"_gbk)).front()));
    ASSERT_TRUE(ui.click(ui.control(mainWindow(), "超级按钮_复制"_gbk)));
    EXPECT_EQ(clipboard.content, ui.text(ui.control(mainWindow(), "编辑框_计划"_gbk)));
    EXPECT_FALSE(clipboard.content->empty());
  };
  EXPECT_EQ(runToEnd(), 0);
  // The fake toolkit ran its message loop exactly once.
  EXPECT_EQ(ui.loopsRun, 1);
  EXPECT_TRUE(messages.shown.empty());
  // After the exit the file holds only the section named like the caption and one key, each line
  // ended by CR LF as IniText::text writes it.
  EXPECT_EQ(files.files.at("C:\\work\\配置.ini"_gbk), "[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk);
}

TEST_F(ApplicationTest, TheGroupSendButtonOpensTheWindowThatDeliversToTheDesktop) {
  // Two desktop windows share one window class; only the one whose title is checked below appears
  // in the send window's checklist.
  const WindowHandle group = desktop.openWindow("TXGuiFoundation", "快3交流群"_gbk);
  desktop.openWindow("TXGuiFoundation", "QQ");
  ui.duringLoop = [&] {
    ASSERT_TRUE(ui.click(ui.copiesOf(ui.control(mainWindow(), "超级按钮_公式"_gbk)).front()));
    ASSERT_TRUE(ui.click(ui.control(mainWindow(), "超级按钮_群发"_gbk)));
    const WindowId groupSend = ui.windowNamed("GroupSendWindow");
    ASSERT_NE(groupSend, 0);
    const ControlRef list = ui.control(groupSend, "选择列表框1"_gbk);
    // Checklist items are numbered from 1.
    ASSERT_EQ(ui.checkItemCount(list), 1);
    EXPECT_EQ(ui.checkItemText(list, 1), "快3交流群"_gbk);
    ui.click(ui.control(groupSend, "超级按钮_图片群发"_gbk));
    ui.setCheckItemTicked(list, 1, true);
    ui.selectCheckItem(list, 1);
    ui.click(ui.control(groupSend, "超级按钮_开始发送"_gbk));
    // The message names the draw the main window shows.
    ASSERT_EQ(desktop.at(group).sent.size(), 1u);
    // The message names the draw by its date and issue, 20261211 and 041, the draw checked as the
    // current one in the test above.
    EXPECT_NE(desktop.at(group).sent[0].find("第【20261211-041】期"_gbk), std::string::npos);
    EXPECT_TRUE(desktop.at(group).sent[0].ends_with("这里添加你的结束语……"_gbk));
  };
  EXPECT_EQ(runToEnd(), 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ApplicationTest, AnAcceptedUpdateEndsTheProgramWithWordOfWhereItIs) {
  // An init reply offering version 1.5 with a download address.
  service.setInitData({{"drawurl", test::FakeDataService::kDrawUrl},
                       {"newphase", test::FakeDataService::kNewIssueUrl},
                       {"version", "1.5"},
                       {"proupurl", "http://127.0.0.1:19200/new.exe"}});
  // Every message box answers OK, accepting the offer.
  messages.answer = MessageAnswer::Ok;
  EXPECT_EQ(runToEnd(), 0);
  // The offer comes with the init call's answer, from the message loop; the main window never opens.
  EXPECT_EQ(ui.window(ui.windowsNamed("MainWindow").front()).activations, 0);
  // Two boxes: the offer, then one whose text holds the download address.
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "曜衡江苏快3全能版已经更新至1.5\r\n点击确定立即更新"_gbk);
  EXPECT_NE(messages.shown[1].text.find("http://127.0.0.1:19200/new.exe"), std::string::npos);
}

TEST_F(ApplicationTest, AnOfferWithoutAnAddressLetsTheProgramStart) {
  service.setInitData({{"drawurl", test::FakeDataService::kDrawUrl},
                       {"newphase", test::FakeDataService::kNewIssueUrl},
                       {"version", "1.5"},
                       {"proupurl", ""}});
  // With an empty address no offer is shown, so this answer is never asked for, as the empty
  // messages.shown proves.
  messages.answer = MessageAnswer::Cancel;
  bool loaded = false;
  ui.duringLoop = [&] { loaded = app.objects()->first.windowReady == 1; };
  EXPECT_EQ(runToEnd(), 0);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(ApplicationExit, EveryPathCleansUpOnceWithCodeZero) {
  // arrange acts on the service before run(); duringLoop runs inside the message loop; duringPump
  // runs whenever the fake toolkit pumps events.
  struct Path {
    const char* name;
    std::function<void(test::FakeDataService&)> arrange;  // before the program starts
    std::function<void(test::FakeUiToolkit&)> duringLoop;
    std::function<void(test::FakeUiToolkit&)> duringPump;
  } paths[] = {
      {"close request", {}, [](test::FakeUiToolkit& ui) { ui.requestClose(ui.windowNamed("MainWindow")); }, {}},
      {"close button",
       {},
       [](test::FakeUiToolkit& ui) { ui.click(ui.control(ui.windowNamed("MainWindow"), "图形按钮1"_gbk)); },
       {}},
      {"message loop ends", {}, [](test::FakeUiToolkit&) {}, {}},
      {"no data service", [](test::FakeDataService& service) { service.down = true; }, {}, {}},
      {"no draws", [](test::FakeDataService& service) { service.setError("select_draw", "7", "x"); }, {}, {}},
      {"busy window closed",
       {},
       {},
       [](test::FakeUiToolkit& ui) {
         // The splash window exists only while start-up is busy; closing it is one way out.
         if (const WindowId splash = ui.windowNamed("SplashWindow")) ui.requestClose(splash);
       }},
  };
  // Each path builds its own fakes and application, so no state from one path reaches the next.
  for (const Path& path : paths) {
    test::FakeFileSystem files;
    test::RecordingMessageBoxes messages;
    test::FakeUiToolkit ui;
    test::FakeDataService service;
    test::FakeClock clock;
    test::FakeClipboard clipboard;
    test::FakeShell shell;
    test::FakeDesktopWindows desktop;
    // Counts calls of the exit operation; expecting 1 shows no path reaches it twice.
    int ends = 0;
    Application app(PlatformServices{
        files, messages, ui, service, clock, clipboard, shell, desktop,
        [&](int code) {
          ++ends;
          throw ProgramEnded{code};
        },
        nullptr, nullptr,
        [&ui] { return std::unique_ptr<BackgroundWork>(std::make_unique<test::FakeNetworkWorker>(ui)); }});
    // Scripted before run(), so the very first exchange already sees the fault.
    if (path.arrange) path.arrange(service);
    LongLivedObjects* objectsWhileRunning = nullptr;
    // Records the long-lived objects from inside the loop; stays null for paths whose loop hook
    // never sees them.
    ui.duringLoop = [&] {
      objectsWhileRunning = app.objects();
      if (path.duringLoop) path.duringLoop(ui);
    };
    ui.duringPump = [&] {
      if (path.duringPump) path.duringPump(ui);
    };
    int code = -1;
    try {
      app.run();
    } catch (const ProgramEnded& ended) {
      code = ended.code;
    }
    EXPECT_EQ(code, 0) << path.name;
    EXPECT_EQ(ends, 1) << path.name;
    // Non-null exactly for paths that set duringLoop; "message loop ends" counts, since its empty
    // lambda still makes a set std::function. The three paths without duringLoop expect no objects
    // seen from the loop.
    EXPECT_EQ(objectsWhileRunning != nullptr, static_cast<bool>(path.duringLoop)) << path.name;
    EXPECT_EQ(app.objects(), nullptr) << path.name << ": the clean-up released the objects";
    app.cleanUp();  // a second clean-up finds nothing left to do
    EXPECT_EQ(app.objects(), nullptr) << path.name;
  }
}

}  // namespace
}  // namespace k3
