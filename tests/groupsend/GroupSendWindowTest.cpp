// The group-send window over the fake window system and desktop: its options and closing
// words as the files hold them, the two start checks, sending at once and again on request,
// and closing while sending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groupsend/ChatWindow.h"
#include "groupsend/ChatWindowFinder.h"
#include "groupsend/DeliveryRecord.h"
#include "groupsend/GroupSendWindow.h"
#include "groupsend/PickedWindows.h"
#include "groupsend/PlanBroadcastList.h"
#include "groupsend/PlanMessages.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "settings/ProfileFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDesktopWindows.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeUiToolkit.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using Lines = std::vector<std::string>;

// The main window's formula button, forwarding its clicks to the plan list as there.
const WindowDesign& formulaWindow() {
  static const WindowDesign design = *parseWindowDesign(
      "window|Formulas|Formulas|0|0|300|300|own\n"
      "control|formula|toggleButton||0|0|140|31|和值大小\n"
      "control|box|editBox||0|40|300|200\n");
  return design;
}
struct FormulaHandlers : WindowHandlers {
  void clicked(ControlRef button) override { list->onFormulaToggled(button); }
  PlanBroadcastList* list = nullptr;
};

const std::string kSettings = "C:\\work\\配置.ini"_gbk;
const std::string kClosingWords = "C:\\work\\jieshuyu.ini";

class GroupSendWindowTest : public testing::Test {
 protected:
  GroupSendWindowTest() {
    EXPECT_TRUE(plans.addFormula("和值大小"_gbk, "和值大小"_gbk, 3));
    formulaHandlers.list = &list;
    formulaWindow_ = ui.loadWindow(formulaWindow(), formulaHandlers);
    list.bindPlanBox(ui.control(formulaWindow_, "box"));
    list.onPlannerSelected("红马计划"_gbk);
    currentDraw.latest = history.front();
    groupA = desktop.openWindow("TXGuiFoundation", "快3交流群"_gbk);
    groupB = desktop.openWindow("ChatWnd", "微信群"_gbk);
    groupC = desktop.openWindow("TXGuiFoundation", "另一个群"_gbk);
    desktop.openWindow("TXGuiFoundation", "QQ");
  }

  void chooseFormula() { ui.click(ui.control(formulaWindow_, "formula")); }
  WindowId openWindow() {
    groupSend.open();
    return groupSend.window();
  }
  ControlRef control(const std::string& name) const { return ui.control(groupSend.window(), name); }
  ControlRef chatList() const { return control("选择列表框1"_gbk); }
  Lines items() const {
    Lines texts;
    for (int item = 1; item <= ui.checkItemCount(chatList()); ++item)
      texts.push_back(ui.checkItemText(chatList(), item));
    return texts;
  }
  std::string setting(const std::string& key) {
    return readProfileString(files, kSettings, "曜衡安徽快3全能版"_gbk, key, "(missing)");
  }
  // Text mode, two of the three chat windows ticked, the third selected.
  void prepareTextSend() {
    openWindow();
    if (ui.checked(control("超级按钮_图片群发"_gbk))) ui.click(control("超级按钮_图片群发"_gbk));
    ui.setCheckItemTicked(chatList(), 1, true);
    ui.setCheckItemTicked(chatList(), 2, true);
    ui.selectCheckItem(chatList(), 3);
  }
  std::string expectedMessage(const std::string& closing) const {
    return composeMessage(plans, list.chosen(), closing);
  }
  // What a messenger shows of a message: sent without its trailing line breaks.
  static std::string asSent(std::string message) {
    while (message.size() >= 2 && message.ends_with("\r\n")) message.resize(message.size() - 2);
    return message;
  }

  // Every control the window touched was alive then.
  void TearDown() override { EXPECT_EQ(ui.invalidUses, 0); }

  test::FakeUiToolkit ui;
  test::RecordingMessageBoxes messages;
  test::FakeFileSystem files;
  test::FakeDesktopWindows desktop;
  test::FakeClock clock;
  FormulaNameDispatch dispatch;
  PlanManager plans{dispatch};
  DrawHistory history{{"20261211", "042", "", "2,5,6", 13}, {"20261211", "041", "", "1,2,3", 6}};
  DrawPair currentDraw;
  ChatWindowFinder finder{ui, desktop};
  PlanBroadcastList list{ui, plans, history, finder};
  GroupSendWindow groupSend{ui, messages, files, clock, finder, list, currentDraw};
  FormulaHandlers formulaHandlers;
  WindowId formulaWindow_ = 0;
  WindowHandle groupA = 0, groupB = 0, groupC = 0;
};

TEST_F(GroupSendWindowTest, AFirstOpeningListsTheChatWindowsWithTheDefaults) {
  const WindowId window = openWindow();
  ASSERT_NE(window, 0);
  EXPECT_TRUE(ui.windowVisible(window));
  EXPECT_EQ(items(), (Lines{"快3交流群"_gbk, "微信群"_gbk, "另一个群"_gbk}));
  EXPECT_EQ(ui.text(control("编辑框2"_gbk)), "这里添加你的结束语……"_gbk);
  EXPECT_TRUE(ui.checked(control("超级按钮_带上期号"_gbk)));
  EXPECT_TRUE(ui.checked(control("超级按钮_图片群发"_gbk)));
  EXPECT_TRUE(finder.pictureMode());
  // The picture option is written back at once; the other only when clicked.
  EXPECT_EQ(setting("图片群发"_gbk), "真"_gbk);
  EXPECT_EQ(setting("带上开奖号"_gbk), "(missing)");
  EXPECT_FALSE(files.fileExists(kClosingWords));
  EXPECT_EQ(ui.timerPeriod(control("时钟1"_gbk)), 200);
  EXPECT_TRUE(messages.shown.empty());

  // The timer keeps the list up to date.
  desktop.close(groupB);
  desktop.openWindow("ChatWnd", "新开的群"_gbk);
  ui.tick(control("时钟1"_gbk));
  EXPECT_EQ(items(), (Lines{"快3交流群"_gbk, "另一个群"_gbk, "新开的群"_gbk}));
}

TEST_F(GroupSendWindowTest, MessengersTheUserListsInTheSettingsFileAreFoundAndABadLineIsNamed) {
  files.files[kSettings] =
      "[曜衡安徽快3全能版]\r\n图片群发=假\r\n"
      "[群发聊天程序]\r\n"
      "企业微信=WXWork.exe | WeWorkMessageWnd | 企业微信\r\n"
      "坏的一行=WeWorkMessageWnd\r\n"_gbk;
  const WindowHandle chat = desktop.openWindowOf("WXWork.exe", "WeWorkMessageWnd", u"项目群");
  desktop.openWindowOf("WXWork.exe", "WeWorkMessageWnd", u"企业微信");
  desktop.openWindowOf("other.exe", "WeWorkMessageWnd", u"别的程序");
  chooseFormula();
  openWindow();
  EXPECT_EQ(items(), (Lines{"快3交流群"_gbk, "微信群"_gbk, "另一个群"_gbk, "项目群"_gbk}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "配置.ini 的[群发聊天程序]里这些行没有用上：\r\n第5行：应当有两到三段，用“|”隔开，"
            "要写成：名字=程序名 | 窗口类 | 不是聊天的标题\r\n"_gbk);

  prepareTextSend();
  ui.setCheckItemTicked(chatList(), 4, true);
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_EQ(desktop.at(chat).sent.size(), 1u);
}

TEST_F(GroupSendWindowTest, OptionsAndClosingWordsComeFromTheirFilesAndGoBack) {
  ASSERT_TRUE(writeProfileString(files, kSettings, "曜衡安徽快3全能版"_gbk, "带上开奖号"_gbk, "假"_gbk));
  ASSERT_TRUE(writeProfileString(files, kSettings, "曜衡安徽快3全能版"_gbk, "图片群发"_gbk, "是"_gbk));
  // The main window's own section is another one and is kept.
  ASSERT_TRUE(writeProfileString(files, kSettings, "曜衡江苏快3全能版"_gbk, "公式期数"_gbk, "2"));
  files.files[kClosingWords] = "祝大家好运\r\n"_gbk;
  openWindow();
  EXPECT_FALSE(ui.checked(control("超级按钮_带上期号"_gbk)));
  EXPECT_FALSE(ui.checked(control("超级按钮_图片群发"_gbk)));  // only "真" counts as on
  EXPECT_FALSE(finder.pictureMode());
  EXPECT_EQ(setting("图片群发"_gbk), "假"_gbk);
  EXPECT_EQ(ui.text(control("编辑框2"_gbk)), "祝大家好运\r\n"_gbk);

  ui.click(control("超级按钮_带上期号"_gbk));
  EXPECT_EQ(setting("带上开奖号"_gbk), "真"_gbk);
  ui.click(control("超级按钮_图片群发"_gbk));
  EXPECT_EQ(setting("图片群发"_gbk), "真"_gbk);
  EXPECT_TRUE(finder.pictureMode());
  ui.click(control("超级按钮_图片群发"_gbk));
  EXPECT_EQ(setting("图片群发"_gbk), "假"_gbk);
  EXPECT_FALSE(finder.pictureMode());
  EXPECT_EQ(readProfileString(files, kSettings, "曜衡江苏快3全能版"_gbk, "公式期数"_gbk, ""), "2");

  // Saved byte for byte, nothing added; an empty file shows the default text again.
  ui.setText(control("编辑框2"_gbk), "下期再见"_gbk);
  ui.click(control("超级按钮_保存"_gbk));
  EXPECT_EQ(files.files[kClosingWords], "下期再见"_gbk);
  files.files[kClosingWords] = "";
  ui.requestClose(groupSend.window());
  openWindow();
  EXPECT_EQ(ui.text(control("编辑框2"_gbk)), "这里添加你的结束语……"_gbk);
}

TEST_F(GroupSendWindowTest, ClosingWordsThatCannotBeSavedWholeKeepTheOldOnes) {
  files.files[kClosingWords] = "祝大家好运，下期再见\r\n"_gbk;
  openWindow();
  files.diskFullAfter = 4;
  ui.setText(control("编辑框2"_gbk), "新的结束语，比原来的长一些"_gbk);
  ui.click(control("超级按钮_保存"_gbk));
  EXPECT_EQ(files.files[kClosingWords], "祝大家好运，下期再见\r\n"_gbk);
  for (const auto& [path, bytes] : files.files) {
    EXPECT_EQ(path.find(kClosingWords + "."), std::string::npos) << "left beside it: " << path;
  }
}

TEST_F(GroupSendWindowTest, StartingNeedsAChosenPlanAndASelectedChatWindow) {
  struct Case {
    const char* what;
    bool formulaChosen;
    int selectedItem;
    std::string message;
  };
  const Case cases[] = {
      {"no plan chosen", false, 1, "你还没有选择要群发的计划！"_gbk},
      {"ticked but none selected", true, 0, "你还没有选择要群发的QQ群！"_gbk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.formulaChosen && list.chosenCount() == 0) chooseFormula();
    openWindow();
    ui.setCheckItemTicked(chatList(), 1, true);
    ui.selectCheckItem(chatList(), c.selectedItem);
    messages.shown.clear();
    ui.click(control("超级按钮_开始发送"_gbk));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.message);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(groupSend.sendingActive());
    EXPECT_EQ(ui.text(control("超级按钮_开始发送"_gbk)), "开始发送"_gbk);
    EXPECT_TRUE(desktop.at(groupA).sent.empty());
    ui.requestClose(groupSend.window());
  }
}

TEST_F(GroupSendWindowTest, SendingGoesOutAtOnceAndOnEveryRequestUntilStopped) {
  chooseFormula();
  prepareTextSend();
  ui.setText(control("编辑框2"_gbk), "祝大家好运"_gbk);
  const int pumpsBefore = ui.pumps;
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_TRUE(groupSend.sendingActive());
  EXPECT_EQ(ui.text(control("超级按钮_开始发送"_gbk)), "停止发送"_gbk);
  EXPECT_GT(ui.pumps, pumpsBefore);
  // The issue line of the draw the main window shows, then the words as they stand.
  const std::string first = asSent(expectedMessage("第【20261211-042】期 开奖号码【2,5,6】\r\n祝大家好运"_gbk));
  EXPECT_EQ(desktop.at(groupA).sent, Lines{first});
  EXPECT_EQ(desktop.at(groupB).sent, Lines{first});
  EXPECT_TRUE(desktop.at(groupC).sent.empty());  // selected, not ticked

  // Unsaved words and the issue option switched off take effect at the next send.
  ui.setText(control("编辑框2"_gbk), "下期再见"_gbk);
  ui.click(control("超级按钮_带上期号"_gbk));
  currentDraw.latest = {"20261211", "043", "", "3,3,4", 10};
  groupSend.groupSendNow();
  const std::string second = asSent(expectedMessage("下期再见"_gbk));
  EXPECT_EQ(desktop.at(groupA).sent, (Lines{first, second}));

  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_FALSE(groupSend.sendingActive());
  EXPECT_EQ(ui.text(control("超级按钮_开始发送"_gbk)), "开始发送"_gbk);
  groupSend.groupSendNow();
  EXPECT_EQ(desktop.at(groupA).sent.size(), 2u);
}

TEST_F(GroupSendWindowTest, PictureModeSendsOnePicturePerWindow) {
  chooseFormula();
  openWindow();
  ui.setCheckItemTicked(chatList(), 2, true);
  ui.selectCheckItem(chatList(), 2);
  ui.click(control("超级按钮_开始发送"_gbk));
  ASSERT_EQ(desktop.at(groupB).sent.size(), 1u);
  EXPECT_TRUE(desktop.at(groupB).sent[0].starts_with("<picture picture 777x"));
  EXPECT_TRUE(desktop.at(groupA).sent.empty());
}

TEST_F(GroupSendWindowTest, ClosingWhileSendingAsksWhetherToGoOnInTheBackground) {
  struct Case {
    const char* what;
    bool byCloseButton;
    MessageAnswer answer;
    bool exists, visible, sending;
  };
  const Case cases[] = {
      {"Yes hides it", false, MessageAnswer::Yes, true, false, true},
      {"No closes it", false, MessageAnswer::No, false, false, false},
      {"Cancel keeps it", false, MessageAnswer::Cancel, true, true, true},
      {"Yes by the close button", true, MessageAnswer::Yes, true, false, true},
      {"No by the close button", true, MessageAnswer::No, false, false, false},
      {"Cancel by the close button", true, MessageAnswer::Cancel, true, true, true},
  };
  chooseFormula();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepareTextSend();
    if (!groupSend.sendingActive()) ui.click(control("超级按钮_开始发送"_gbk));
    ASSERT_TRUE(groupSend.sendingActive());
    const WindowId window = groupSend.window();
    messages.shown.clear();
    messages.answer = c.answer;
    if (c.byCloseButton) {
      ui.click(control("超级按钮_关闭"_gbk));
    } else {
      ui.requestClose(window);
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "是否后台继续发送"_gbk);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(ui.windowExists(window), c.exists);
    EXPECT_EQ(ui.windowExists(window) && ui.windowVisible(window), c.visible);
    EXPECT_EQ(groupSend.sendingActive(), c.sending);

    // Hidden or shown, a live window with sending on sends on the next draw; a closed one not.
    const std::size_t before = desktop.at(groupA).sent.size();
    currentDraw.latest.issue = std::to_string(std::stoi(currentDraw.latest.issue) + 1);
    groupSend.groupSendNow();
    EXPECT_EQ(desktop.at(groupA).sent.size(), before + (c.sending ? 1 : 0));
    if (c.exists) {
      // The main window's button shows it again, still sending.
      groupSend.open();
      EXPECT_EQ(groupSend.window(), window);
      EXPECT_TRUE(ui.windowVisible(window));
      EXPECT_EQ(ui.text(control("超级按钮_开始发送"_gbk)), "停止发送"_gbk);
    }
  }
  // Idle, the window closes without a question.
  prepareTextSend();
  if (groupSend.sendingActive()) ui.click(control("超级按钮_开始发送"_gbk));
  messages.shown.clear();
  EXPECT_TRUE(ui.requestClose(groupSend.window()));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GroupSendWindowTest, EveryRoundIsRecordedPerChatAndShownUnderTheList) {
  chooseFormula();
  prepareTextSend();
  desktop.at(groupB).pasteDelayMs = 600;  // slow, still in time
  clock.unix = 1797062405;                // 2026-12-12 16:00:05 in UTC+8
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)), "第20261211-042期：2个已发送"_gbk);

  // The next draw: one chat closed, the other hung.
  desktop.close(groupA);
  currentDraw.latest = {"20261211", "043", "", "3,3,4", 10};
  clock.advance(600);
  groupSend.groupSendNow();
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)),
            "第20261211-043期：1个已发送，1个未发送：快3交流群（窗口已关闭）"_gbk);
  desktop.at(groupB).hung = true;
  currentDraw.latest = {"20261211", "044", "", "1,1,1", 3};
  clock.advance(600);
  groupSend.groupSendNow();
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)),
            "第20261211-044期：0个已发送，2个未发送：快3交流群（窗口已关闭）；微信群（窗口无响应）"_gbk);
  // The same draw once more: the missed chats are tried again, nothing is served twice.
  desktop.at(groupB).hung = false;
  groupSend.groupSendNow();
  groupSend.groupSendNow();
  EXPECT_EQ(desktop.at(groupB).sent.size(), 3u);

  EXPECT_EQ(files.readFile("C:\\work\\群发记录.txt"_gbk).value_or("(none)"),
            "2026-12-12 16:00:05\t20261211-042\t快3交流群\t已发送\tQQ\r\n"
            "2026-12-12 16:00:05\t20261211-042\t微信群\t已发送\t微信\r\n"
            "2026-12-12 16:10:05\t20261211-043\t快3交流群\t未发送：窗口已关闭\tQQ\r\n"
            "2026-12-12 16:10:05\t20261211-043\t微信群\t已发送\t微信\r\n"
            "2026-12-12 16:20:05\t20261211-044\t快3交流群\t未发送：窗口已关闭\tQQ\r\n"
            "2026-12-12 16:20:05\t20261211-044\t微信群\t未发送：窗口无响应\t微信\r\n"
            "2026-12-12 16:20:05\t20261211-044\t快3交流群\t未发送：窗口已关闭\tQQ\r\n"
            "2026-12-12 16:20:05\t20261211-044\t微信群\t已发送\t微信\r\n"
            "2026-12-12 16:20:05\t20261211-044\t快3交流群\t未发送：窗口已关闭\tQQ\r\n"_gbk);
}

// A draw is delivered once however often it is seen (a reload, a service restart), but the
// user's own start sends the current plans to every ticked chat at once.
TEST_F(GroupSendWindowTest, TheUsersStartSendsAtOnceEvenInADrawAlreadySent) {
  chooseFormula();
  prepareTextSend();
  ui.setText(control("编辑框2"_gbk), "祝大家好运"_gbk);
  const ControlRef start = control("超级按钮_开始发送"_gbk);
  clock.unix = 1797062405;  // 2026-12-12 16:00:05 in UTC+8
  ui.click(start);
  const std::string text = asSent(expectedMessage("第【20261211-042】期 开奖号码【2,5,6】\r\n祝大家好运"_gbk));
  groupSend.groupSendNow();  // the same draw seen again
  EXPECT_EQ(desktop.at(groupA).sent, Lines{text});
  EXPECT_EQ(desktop.at(groupB).sent, Lines{text});

  // Stop, switch to pictures, tick the third chat too, start again within the same draw.
  ui.click(start);
  ui.click(control("超级按钮_图片群发"_gbk));
  ui.setCheckItemTicked(chatList(), 3, true);
  clock.advance(60);
  ui.click(start);
  EXPECT_TRUE(groupSend.sendingActive());
  for (const WindowHandle chat : {groupA, groupB, groupC}) {
    const Lines& sent = desktop.at(chat).sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent.back().starts_with("<picture picture 777x")) << sent.back();
  }
  EXPECT_EQ(desktop.at(groupA).sent.size(), 2u);
  EXPECT_EQ(desktop.at(groupC).sent.size(), 1u);
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)), "第20261211-042期：3个已发送"_gbk);

  // The start counts as the draw's delivery: the draw seen again still sends nothing.
  groupSend.groupSendNow();
  EXPECT_EQ(desktop.at(groupA).sent.size(), 2u);
  EXPECT_EQ(desktop.at(groupB).sent.size(), 2u);
  EXPECT_EQ(desktop.at(groupC).sent.size(), 1u);
  EXPECT_EQ(files.readFile("C:\\work\\群发记录.txt"_gbk).value_or("(none)"),
            "2026-12-12 16:00:05\t20261211-042\t快3交流群\t已发送\tQQ\r\n"
            "2026-12-12 16:00:05\t20261211-042\t微信群\t已发送\t微信\r\n"
            "2026-12-12 16:01:05\t20261211-042\t快3交流群\t已发送\tQQ\r\n"
            "2026-12-12 16:01:05\t20261211-042\t微信群\t已发送\t微信\r\n"
            "2026-12-12 16:01:05\t20261211-042\t另一个群\t已发送\tQQ\r\n"_gbk);
}

// Clicks and the main window's requests that arrive while a round is under way never start a
// second delivery beside it; a new draw gets its own round once the running one ends.
TEST_F(GroupSendWindowTest, AStartOrADrawDuringARoundDoesNotSendTwice) {
  chooseFormula();
  prepareTextSend();
  const ControlRef start = control("超级按钮_开始发送"_gbk);
  // While the start lets the new caption show, the user clicks stop and start again and the
  // main window asks for the same draw.
  ui.duringPump = [&] {
    ui.click(start);
    ui.click(start);
    groupSend.groupSendNow();
  };
  ui.click(start);
  ui.duringPump = nullptr;
  EXPECT_TRUE(groupSend.sendingActive());
  EXPECT_EQ(ui.text(start), "停止发送"_gbk);
  EXPECT_EQ(desktop.at(groupA).sent.size(), 1u);
  EXPECT_EQ(desktop.at(groupB).sent.size(), 1u);

  // Stopped during the pump: nothing goes out.
  ui.click(start);
  ui.duringPump = [&] { ui.click(start); };
  ui.click(start);
  ui.duringPump = nullptr;
  EXPECT_FALSE(groupSend.sendingActive());
  EXPECT_EQ(ui.text(start), "开始发送"_gbk);
  EXPECT_EQ(desktop.at(groupA).sent.size(), 1u);

  // A new draw while the start's round waits on the first chat: that round ends first, in
  // order, then the new draw's.
  bool arrived = false;
  desktop.duringWait = [&](int) {
    if (arrived) return;
    arrived = true;
    currentDraw.latest = {"20261211", "043", "", "3,3,4", 10};
    groupSend.groupSendNow();
  };
  ui.click(start);
  ASSERT_TRUE(arrived);
  for (const WindowHandle chat : {groupA, groupB}) {
    const Lines& sent = desktop.at(chat).sent;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[1].find("20261211-042"), std::string::npos) << sent[1];
    EXPECT_NE(sent[2].find("20261211-043"), std::string::npos) << sent[2];
  }
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)), "第20261211-043期：2个已发送"_gbk);
}

// The chat got its message, but another program kept the clipboard past every retry: the
// user learns that their copy did not come back, once, at the chat where it happened.
TEST_F(GroupSendWindowTest, AClipboardThatDidNotComeBackIsRecordedAndShown) {
  chooseFormula();
  prepareTextSend();
  desktop.clipboard = test::textClipboard("用户复制的"_gbk);
  clock.unix = 1797062405;  // 2026-12-12 16:00:05 in UTC+8
  bool held = false;
  desktop.duringWait = [&](int) {
    if (!held && desktop.pasteOfferState() == PasteOfferState::read) held = desktop.clipboardBusy = true;
  };
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_EQ(desktop.at(groupA).sent.size(), 1u);
  EXPECT_EQ(
      ui.text(control("标签_群发结果"_gbk)),
      "第20261211-042期：1个已发送，1个未发送：微信群（剪贴板被占用）。另一程序占用剪贴板，你原来复制的内容未能恢复"_gbk);

  // The program lets go before the next draw.
  desktop.clipboardBusy = false;
  currentDraw.latest = {"20261211", "043", "", "3,3,4", 10};
  clock.advance(600);
  groupSend.groupSendNow();
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)), "第20261211-043期：2个已发送"_gbk);
  EXPECT_EQ(files.readFile("C:\\work\\群发记录.txt"_gbk).value_or("(none)"),
            "2026-12-12 16:00:05\t20261211-042\t快3交流群\t已发送（剪贴板未能恢复）\tQQ\r\n"
            "2026-12-12 16:00:05\t20261211-042\t微信群\t未发送：剪贴板被占用\t微信\r\n"
            "2026-12-12 16:10:05\t20261211-043\t快3交流群\t已发送\tQQ\r\n"
            "2026-12-12 16:10:05\t20261211-043\t微信群\t已发送\t微信\r\n"_gbk);
}

// A later delivery of the round that puts the user's content back after all leaves nothing to
// report.
TEST_F(GroupSendWindowTest, AClipboardPutBackLaterInTheRoundIsNotReported) {
  chooseFormula();
  prepareTextSend();
  desktop.clipboard = test::textClipboard("用户复制的"_gbk);
  int heldFrom = -1;
  desktop.duringWait = [&](int) {
    if (heldFrom < 0 && desktop.pasteOfferState() == PasteOfferState::read) {
      desktop.clipboardBusy = true;
      heldFrom = desktop.waitedMs;
    } else if (heldFrom >= 0 && desktop.waitedMs >= heldFrom + kRestoreBoundMs + 300) {
      desktop.clipboardBusy = false;  // past the first chat's retries, before the second chat's paste
    }
  };
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_EQ(ui.text(control("标签_群发结果"_gbk)), "第20261211-042期：2个已发送"_gbk);
  EXPECT_EQ(desktop.clipboard, test::textClipboard("用户复制的"_gbk));
}

// Any window the user drags the target onto joins the list, is served like a chat, recorded as
// 选取, and found again by a later run; the program's own windows and the desktop are refused.
TEST_F(GroupSendWindowTest, AWindowPickedByDraggingIsServedRememberedAndForgotten) {
  const WindowHandle other = desktop.openWindowOf("Other.exe", "SomeChatWnd", u"彩票群\U0001F600");
  const WindowHandle input = desktop.openChildWindow(other, "RichEdit20W");
  const WindowHandle own = desktop.openWindowOf("k3.exe", "K3TopLevelWindow", u"曜衡江苏快3全能版");
  desktop.at(own).ownProgram = true;
  chooseFormula();
  prepareTextSend();
  ASSERT_EQ(items().size(), 3u);
  const ControlRef picker = control("图标_选取窗口"_gbk);
  const ControlRef status = control("标签_选取窗口"_gbk);

  ASSERT_TRUE(ui.dragPicker(picker, {own}));
  EXPECT_EQ(ui.text(status), "不能选取本程序自己的窗口"_gbk);
  ASSERT_TRUE(ui.dragPicker(picker, {test::FakeDesktopWindows::kDesktop}));
  EXPECT_EQ(ui.text(status), "不能选取桌面"_gbk);
  EXPECT_EQ(items().size(), 3u);
  EXPECT_EQ(files.files[kSettings].find("[群发选取窗口]"_gbk), std::string::npos);

  // Over the chat's input box the chat is outlined and named; let go there, it is listed ticked.
  ASSERT_TRUE(ui.dragPicker(picker, {own, 0, input, input}));
  EXPECT_EQ(ui.outlined, (std::vector<std::int64_t>{0, 0, other, other}));
  EXPECT_EQ(ui.text(status), "已加入并勾选：彩票群〔U+1F600〕"_gbk);
  ASSERT_EQ(ui.checkItemCount(chatList()), 4);
  EXPECT_EQ(ui.checkItemText16(chatList(), 4), u"彩票群\U0001F600");
  EXPECT_TRUE(ui.checkItemTicked(chatList(), 4));

  clock.unix = 1797062405;
  ui.click(control("超级按钮_开始发送"_gbk));
  EXPECT_EQ(desktop.at(other).sent.size(), 1u);
  EXPECT_EQ(desktop.at(other).sent, desktop.at(groupA).sent);
  const std::string record = files.readFile("C:\\work\\群发记录.txt"_gbk).value_or("(none)");
  EXPECT_NE(record.find("\t20261211-042\t彩票群〔U+1F600〕\t已发送\t选取\r\n"_gbk), std::string::npos)
      << gbkToUtf8(record);
  ui.click(control("超级按钮_开始发送"_gbk));  // stop
  ui.click(control("超级按钮_关闭"_gbk));

  // The next run finds it again, ticked, only while such a window is there.
  desktop.close(other);
  ChatWindowFinder nextFinder{ui, desktop};
  PlanBroadcastList nextList{ui, plans, history, nextFinder};
  GroupSendWindow next{ui, messages, files, clock, nextFinder, nextList, currentDraw};
  next.open();
  const ControlRef nextChats = ui.control(next.window(), "选择列表框1"_gbk);
  EXPECT_EQ(ui.checkItemCount(nextChats), 3);
  const WindowHandle reopened = desktop.openWindowOf("Other.exe", "SomeChatWnd", u"彩票群\U0001F600");
  ui.tickTimers();
  ASSERT_EQ(ui.checkItemCount(nextChats), 4);
  EXPECT_EQ(ui.checkItemValue(nextChats, 4), reopened);
  EXPECT_TRUE(ui.checkItemTicked(nextChats, 4));

  // Only a picked item can be removed; removed, it stays away and is forgotten.
  const ControlRef remove = ui.control(next.window(), "超级按钮_移除选取"_gbk);
  const ControlRef nextStatus = ui.control(next.window(), "标签_选取窗口"_gbk);
  ui.click(remove);
  EXPECT_EQ(ui.text(nextStatus), "先在列表里点选要移除的选取窗口"_gbk);
  ui.selectCheckItem(nextChats, 1);
  ui.click(remove);
  EXPECT_EQ(ui.checkItemCount(nextChats), 4);
  ui.selectCheckItem(nextChats, 4);
  ui.click(remove);
  EXPECT_EQ(ui.text(nextStatus), "已移除：彩票群〔U+1F600〕"_gbk);
  ui.tickTimers();
  EXPECT_EQ(ui.checkItemCount(nextChats), 3);
  EXPECT_TRUE(readPickedWindows(files.files[kSettings]).empty());
  EXPECT_NE(files.files[kSettings].find("[曜衡安徽快3全能版]"_gbk), std::string::npos);
  ui.click(ui.control(next.window(), "超级按钮_关闭"_gbk));
}

TEST(DeliveryRecordTest, EveryReasonHasItsWordsAndATitleStaysOneField) {
  const LocalDateTime time{2026, 1, 2, 3, 4, 5};
  const std::pair<DeliveryResult, std::string> cases[] = {
      {DeliveryResult::sent, "已发送"_gbk},
      {DeliveryResult::windowClosed, "未发送：窗口已关闭"_gbk},
      {DeliveryResult::notInFront, "未发送：无法切换到前台"_gbk},
      {DeliveryResult::pasteNotTaken, "未发送：对方未接收粘贴"_gbk},
      {DeliveryResult::notResponding, "未发送：窗口无响应"_gbk},
      {DeliveryResult::clipboardBusy, "未发送：剪贴板被占用"_gbk},
  };
  for (const auto& [result, words] : cases) {
    const ChatDelivery chat{0x1234, u"群\t一\r\n二", result, false, false, "QQ"};
    EXPECT_EQ(deliveryRecordLine(time, "20260102-001", chat),
              "2026-01-02 03:04:05\t20260102-001\t群 一  二\t"_gbk + words + "\tQQ\r\n");
    const ChatDelivery lost{0x1234, u"群", result, false, true, "微信4"_gbk};
    EXPECT_EQ(deliveryRecordLine(time, "20260102-001", lost),
              "2026-01-02 03:04:05\t20260102-001\t群\t"_gbk + words + "（剪贴板未能恢复）\t微信4\r\n"_gbk);
  }
}

TEST(DeliveryRecordTest, ACharacterGbkLacksIsWrittenAsItsCodePointNeverAsAQuestionMark) {
  const LocalDateTime time{2026, 1, 2, 3, 4, 5};
  const std::pair<std::u16string, std::string> titles[] = {
      {u"彩票群\U0001F600", "彩票群〔U+1F600〕"_gbk},
      {u"彩票群\U0001F3B2", "彩票群〔U+1F3B2〕"_gbk},
      {u"彩票群?", "彩票群?"_gbk},
      {u"〔U+1F600〕群", "〔U+3014〕U+1F600〕群"_gbk},
  };
  for (const auto& [title, written] : titles) {
    const ChatDelivery chat{0x1234, title, DeliveryResult::sent, false, false, "QQ"};
    EXPECT_EQ(deliveryRecordLine(time, "20260102-001", chat),
              "2026-01-02 03:04:05\t20260102-001\t"_gbk + written + "\t已发送\tQQ\r\n"_gbk);
  }
  // The line under the list writes such a title the same way.
  const std::vector<ChatDelivery> round{{1, u"彩票群\U0001F600", DeliveryResult::sent, false, false, "QQ"},
                                        {2, u"彩票群\U0001F3B2", DeliveryResult::windowClosed, false, false, "QQ"}};
  EXPECT_EQ(roundSummary("20260102-001", round),
            "第20260102-001期：1个已发送，1个未发送：彩票群〔U+1F3B2〕（窗口已关闭）"_gbk);
}

}  // namespace
}  // namespace k3
