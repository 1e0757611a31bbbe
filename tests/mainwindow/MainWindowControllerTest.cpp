// The main window's start-up against the in-memory data service: connecting with its
// fallback, the update offer, the grids, the draws, and every way start-up can fail.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "mainwindow/ServiceEndpoints.h"
#include "tests/mainwindow/MainWindowRig.h"

namespace k3 {
namespace {

using test::FakeDataService;
using test::MainWindowRig;
using Texts = std::vector<std::string>;

// Only the two fixed init addresses are checked: both are on this machine, and they differ in
// port. The fallback is the root of its port, without the init script's path.
TEST(ServiceEndpoints, PrimaryOnTheServiceHostThenThisMachine) {
  EXPECT_EQ(primaryInitEndpoint(), "http://127.0.0.1:19300/appinit.php");
  EXPECT_EQ(fallbackInitEndpoint(), "http://127.0.0.1:19200/");
}

// A build that speaks https to its service never sends its calls, nor fetches an update, in the
// clear: its fallback on this machine is https too.
TEST(ServiceEndpoints, TheFallbackKeepsTheSchemeOfTheInitAddress) {
  // Each pair is a primary init address and the fallback it must give. The scheme carries over
  // whatever its case, so upper-case HTTPS gives lower-case https. The primary's host, port and
  // path are all dropped, even for a bracketed IPv6 host with no path.
  const std::pair<const char*, const char*> cases[] = {
      {"http://draws.example.com/appinit.php", "http://127.0.0.1:19200/"},
      {"https://draws.example.com/appinit.php", "https://127.0.0.1:19200/"},
      {"HTTPS://127.0.0.1:19443/appinit.php", "https://127.0.0.1:19200/"},
      {"https://[::1]:19443/", "https://127.0.0.1:19200/"},
  };
  // Streaming the primary after the check names the failing case in the output.
  for (const auto& [primary, fallback] : cases) EXPECT_EQ(fallbackInitEndpointFor(primary), fallback) << primary;
}

// This is the healthy start against the fake service's default replies. Every part that start-up
// lays out or fetches is checked against fixed numbers.
TEST(MainWindowStartUp, OpensConnectedAndFilled) {
  MainWindowRig rig;
  // Start succeeded without asking to exit, without any message box, and without the fake UI
  // counting a single misuse of a control.
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(rig.exits, 0);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.ui.invalidUses, 0);

  // Connected at the primary endpoint, configured from its reply.
  ASSERT_FALSE(rig.service.calls.empty());
  // The first answered call went to the primary endpoint, so no fallback was tried.
  EXPECT_EQ(rig.service.calls[0].url, primaryInitEndpoint());
  EXPECT_EQ(rig.service.calls[0].appid, "1401");
  // The draw address in the held configuration equals the fake's init reply, which shows the reply
  // was parsed into initConfig.
  EXPECT_EQ(rig.objects.first.initConfig->drawUrl, FakeDataService::kDrawUrl);

  // Title, planners and formulas.
  EXPECT_EQ(rig.ui.window(rig.mainWindow()).caption, "曜衡江苏快3全能版"_gbk);
  EXPECT_EQ(rig.text("透明标签_窗口标题"_gbk), "曜衡江苏快3全能版"_gbk);
  // The default planner names give eight buttons. Only the first is checked, and the plan
  // manager's planner name follows that first button.
  const auto planners = rig.plannerButtons();
  ASSERT_EQ(planners.size(), 8u);
  EXPECT_EQ(rig.ui.text(planners[0]), "红马计划"_gbk);
  for (std::size_t i = 0; i < planners.size(); ++i) EXPECT_EQ(rig.ui.checked(planners[i]), i == 0);
  EXPECT_EQ(rig.objects.first.plans->plannerNameText(), "红马计划"_gbk);
  // All eight lie inside the planner area, 20 apart.
  const int areaWidth = rig.ui.bounds(rig.control("画板3"_gbk)).width;
  // Buttons share one row 20 from the top of the planner board, and the last one must end at least
  // 10 inside its width.
  for (std::size_t i = 0; i < planners.size(); ++i) {
    const Rect place = rig.ui.bounds(planners[i]);
    EXPECT_EQ(place.top, 20);
    // Button i starts at 10 + i*(width+20). With width 140, button 2 starts at 10 + 2*160 = 330.
    EXPECT_EQ(place.left, 10 + static_cast<int>(i) * (place.width + 20));
    EXPECT_LE(place.left + place.width, areaWidth - 10) << i;
    EXPECT_TRUE(rig.ui.visible(planners[i]));
  }
  // There are twenty formula buttons, and none is ticked until the user picks one.
  ASSERT_EQ(rig.formulaButtons().size(), 20u);
  for (const ControlRef& button : rig.formulaButtons()) EXPECT_FALSE(rig.ui.checked(button));
  EXPECT_EQ(rig.ui.bounds(rig.control("画板1"_gbk)).height, 139);
  // Backgrounds are compared as an RGB triple; 255,255,255 is white.
  EXPECT_EQ(rig.ui.at(rig.control("画板1"_gbk)).background, (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rig.ui.at(rig.control("画板3"_gbk)).background, (std::vector<int>{255, 255, 255}));
  // The formula area fits its viewport: no scroll bar.
  EXPECT_FALSE(rig.ui.visible(rig.control("多功能条_计划"_gbk)));

  // Sixteen plans of the combo's length, tracked over the history; the plan box still empty.
  ASSERT_EQ(rig.objects.first.plans->getSlotCount(), 16);
  // Every slot takes the combo's default length 3. Each already holds entries worked out over the
  // fetched history, even though the plan box stays empty.
  for (const PlanSlot& slot : rig.objects.first.plans->slots()) {
    EXPECT_EQ(slot.planLength, 3) << slot.name;
    EXPECT_FALSE(slot.entries.empty()) << slot.name;
  }
  EXPECT_EQ(rig.text("组合框_公式期数"_gbk), "3");
  EXPECT_EQ(rig.text("编辑框_计划"_gbk), "");

  // The current draw and the history, newest on top.
  EXPECT_EQ(rig.text("透明标签_当前期号"_gbk), "当前期号:041"_gbk);
  // The first, third and fifth draw labels hold the three numbers of issue 041, the newest draw in
  // the fake's default data.
  EXPECT_EQ(
      (std::array{rig.text("透明标签_开奖1"_gbk), rig.text("透明标签_开奖3"_gbk), rig.text("透明标签_开奖5"_gbk)}),
      (std::array<std::string, 3>{"2", "5", "6"}));
  // Fifty draws were asked for, and fifty are held and counted as recent.
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 50u);
  EXPECT_EQ(rig.objects.first.recentDrawCount, 50);
  const auto rows = rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk));
  ASSERT_EQ(rows.size(), 50u);
  // Each row is issue then numbers. The top row is history entry 0, the newest, so list order
  // matches history order down to entry 49.
  EXPECT_EQ(rows.front(), (Texts{"041", (*rig.objects.first.drawHistory)[0].numbers}));
  EXPECT_EQ(rows.back(),
            (Texts{(*rig.objects.first.drawHistory)[49].issue, (*rig.objects.first.drawHistory)[49].numbers}));
  // The recent draws are fetched once, by the last call, with the count 50 as its only parameter.
  ASSERT_EQ(rig.service.callCount("select_draw"), 1);
  EXPECT_EQ(rig.service.calls.back().params, Texts{"50"});

  // The service's page in the web view, the countdown running, no busy window left.
  EXPECT_EQ(rig.ui.at(rig.control("超文本浏览框1"_gbk)).url, "http://127.0.0.1:19200/trend.html");
  EXPECT_EQ(rig.ui.timerPeriod(rig.control("时钟_剩余开奖时间"_gbk)), 100);
  EXPECT_EQ(rig.objects.first.windowReady, 1);
  // No busy window is left open, yet two were made in turn. The first was made while connecting
  // and the second while fetching data, and control 1 of each holds its status text.
  EXPECT_EQ(rig.ui.windowNamed("SplashWindow"_gbk), 0);
  ASSERT_EQ(rig.ui.windowsNamed("SplashWindow"_gbk).size(), 2u);
  EXPECT_EQ(rig.ui.window(rig.ui.windowsNamed("SplashWindow"_gbk)[0]).controls[1].text, "正在连接服务器……"_gbk);
  EXPECT_EQ(rig.ui.window(rig.ui.windowsNamed("SplashWindow"_gbk)[1]).controls[1].text, "正在获取数据……"_gbk);
  EXPECT_TRUE(rig.ui.windowVisible(rig.mainWindow()));

  // First start in an empty directory: the plan length is written, the file not yet hidden.
  EXPECT_EQ(rig.settingsFile(), "[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk);
  EXPECT_TRUE(rig.files.hidden.empty());
}

// Three planners leave room, so their buttons keep the formula buttons' width.
TEST(MainWindowStartUp, PlannersThatFitKeepTheFormulaButtonsWidth) {
  MainWindowRig rig;
  rig.objects.first.appInfo->plannerNames = "甲计划 乙计划 丙计划"_gbk;
  ASSERT_TRUE(rig.start());
  const auto planners = rig.plannerButtons();
  ASSERT_EQ(planners.size(), 3u);
  // The left edge is 10 + 2*(140+20) = 330.
  EXPECT_EQ(rig.ui.bounds(planners[2]).left, 330);
  EXPECT_EQ(rig.ui.bounds(planners[2]).width, 140);
  EXPECT_EQ(rig.objects.first.plans->plannerNameText(), "甲计划"_gbk);
}

// The stored length 2 replaces the default in the combo and in every slot. The file is hidden, and
// its text, including the other section, stays byte for byte the same.
TEST(MainWindowStartUp, TheStoredPlanLengthIsUsedAndTheFileHidden) {
  MainWindowRig rig;
  const std::string path = "C:\\work\\配置.ini"_gbk;
  rig.files.files[path] = "[曜衡安徽快3全能版]\r\n图片群发=假\r\n[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk;
  ASSERT_TRUE(rig.start());
  EXPECT_EQ(rig.files.hidden, std::set<std::string>{path});
  EXPECT_EQ(rig.text("组合框_公式期数"_gbk), "2");
  for (const PlanSlot& slot : rig.objects.first.plans->slots()) EXPECT_EQ(slot.planLength, 2) << slot.name;
  EXPECT_EQ(rig.files.files[path], "[曜衡安徽快3全能版]\r\n图片群发=假\r\n[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk);
}

// Zero, a value above the combo's range, a non-number and an empty value each fall back to 3. The
// file is rewritten with 3.
TEST(MainWindowStartUp, AStoredPlanLengthOutsideTheComboUsesTheDefault) {
  for (const char* stored : {"0", "7", "x", ""}) {
    MainWindowRig rig;
    rig.files.files["C:\\work\\配置.ini"_gbk] = "[曜衡江苏快3全能版]\r\n公式期数="_gbk + stored + "\r\n";
    ASSERT_TRUE(rig.start()) << stored;
    EXPECT_EQ(rig.text("组合框_公式期数"_gbk), "3") << stored;
    EXPECT_EQ(rig.objects.first.plans->slots().front().planLength, 3) << stored;
    EXPECT_EQ(rig.settingsFile(), "[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk) << stored;
  }
}

// The posts list records the attempt at the unreachable primary. The answered calls begin with
// init at the fallback, and start-up then goes on to the full history.
TEST(MainWindowStartUp, AnUnreachablePrimaryEndpointFallsBackToThisMachine) {
  MainWindowRig rig;
  rig.service.unreachable.insert(primaryInitEndpoint());
  ASSERT_TRUE(rig.start());
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.service.posts.front().url, primaryInitEndpoint());
  ASSERT_FALSE(rig.service.calls.empty());
  EXPECT_EQ(rig.service.calls[0].funname, "init");
  EXPECT_EQ(rig.service.calls[0].url, fallbackInitEndpoint());
  EXPECT_EQ(rig.objects.first.drawHistory->size(), 50u);
  EXPECT_EQ(rig.objects.first.windowReady, 1);
}

// With both endpoints down, start fails, exit is asked once, and one Ok message with no icon
// reports error code 9999. No main window or formula button is left.
TEST(MainWindowStartUp, NoServiceAnywhereEndsTheProgramAfterOneMessage) {
  MainWindowRig rig;
  rig.service.down = true;
  EXPECT_FALSE(rig.start());
  EXPECT_EQ(rig.exits, 1);
  EXPECT_EQ(rig.messageTexts(), Texts{"初始化连接服务器失败！：服务器访问失败! 错误代码：9999"_gbk});
  EXPECT_EQ(rig.messages.shown[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::None);
  // Ten attempts at each endpoint, with the window events let run between them.
  EXPECT_EQ(rig.service.posts.size(), 20u);
  EXPECT_EQ(rig.ui.windowNamed("SplashWindow"_gbk), 0);
  EXPECT_FALSE(rig.ui.windowExists(rig.mainWindow()));
  EXPECT_TRUE(rig.formulaButtons().empty());
}

// A failing recent-draws fetch shows two messages in this order. It leaves the history empty and
// the countdown stopped (period 0), and windowReady at 0.
TEST(MainWindowStartUp, RecentDrawsThatCannotBeFetchedEndTheProgram) {
  MainWindowRig rig;
  rig.service.setError("select_draw", 5, "维护中");
  EXPECT_FALSE(rig.start());
  EXPECT_EQ(rig.exits, 1);
  EXPECT_EQ(rig.messageTexts(),
            (Texts{"查询最近开奖数据失败！获取最新开奖数据失败!维护中 错误代码：5"_gbk, "获取网络开奖数据失败！"_gbk}));
  EXPECT_TRUE(rig.objects.first.drawHistory->empty());
  EXPECT_EQ(rig.ui.windowNamed("SplashWindow"_gbk), 0);
  EXPECT_EQ(rig.ui.timerPeriod(rig.control("时钟_剩余开奖时间"_gbk)), 0);
  EXPECT_EQ(rig.objects.first.windowReady, 0);
}

// The service returns only 30 draws, but the history still holds 50. Entries 30 to 49 keep
// drawValue 0, and their rows show two empty cells.
TEST(MainWindowStartUp, FewerDrawsThanAskedLeaveEmptyRows) {
  MainWindowRig rig;
  rig.service.setRecentDraws(test::recentDrawsText(30));
  ASSERT_TRUE(rig.start());
  ASSERT_EQ(rig.objects.first.drawHistory->size(), 50u);
  for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ((*rig.objects.first.drawHistory)[i].drawValue == 0, i >= 30) << i;
  const auto rows = rig.ui.listRows(rig.control("超级列表框_历史开奖"_gbk));
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows[29][0], (*rig.objects.first.drawHistory)[29].issue);
  EXPECT_EQ(rows[30], (Texts{"", ""}));
  EXPECT_EQ(rows[49], (Texts{"", ""}));
}

// Version 1.5 in the init data brings the update message, and start ends with one exit whatever
// the answer. Only Ok launches, with the download address at argument index 3, and no layout or
// draw fetch happens first.
TEST(MainWindowStartUp, ANewerVersionIsOfferedBeforeTheWindowOpens) {
  const struct {
    MessageAnswer answer;
    std::size_t launches;
  } cases[] = {{MessageAnswer::Cancel, 0}, {MessageAnswer::Ok, 1}};
  for (const auto& c : cases) {
    MainWindowRig rig;
    rig.service.setInitData({{"drawurl", FakeDataService::kDrawUrl},
                             {"newphase", FakeDataService::kNewIssueUrl},
                             {"version", "1.5"},
                             {"proupurl", "http://127.0.0.1:19200/new.exe"}});
    rig.messages.answer = c.answer;
    bool splashOpenAtPrompt = true;
    // The hook runs on each pump and overwrites the flag. Its final value is what the last pump
    // saw, which must be a closed busy window.
    rig.ui.duringPump = [&] { splashOpenAtPrompt = rig.ui.windowNamed("SplashWindow"_gbk) != 0; };
    EXPECT_FALSE(rig.start());
    EXPECT_EQ(rig.exits, 1);
    EXPECT_FALSE(splashOpenAtPrompt);
    EXPECT_EQ(rig.messageTexts(), Texts{"曜衡江苏快3全能版已经更新至1.5\r\n点击确定立即更新"_gbk});
    ASSERT_EQ(rig.launcher.launches.size(), c.launches);
    if (c.launches) {
      EXPECT_EQ(rig.launcher.launches[0][3], "http://127.0.0.1:19200/new.exe");
    }
    EXPECT_TRUE(rig.plannerButtons().empty()) << "nothing is laid out";
    EXPECT_EQ(rig.service.callCount("select_draw"), 0);
  }
}

// The hook asks the first busy window to close at the first pump. Start then fails with one exit
// before any service call is answered.
TEST(MainWindowStartUp, ClosingTheBusyWindowEndsTheProgram) {
  MainWindowRig rig;
  rig.ui.duringPump = [&] {
    if (const WindowId splash = rig.ui.windowNamed("SplashWindow"_gbk)) rig.ui.requestClose(splash);
  };
  EXPECT_FALSE(rig.start());
  EXPECT_EQ(rig.exits, 1);
  EXPECT_TRUE(rig.service.calls.empty()) << "ended before it connected";
}

}  // namespace
}  // namespace k3
