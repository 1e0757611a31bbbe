#include "groupsend/GroupSendWindow.h"

#include "groupsend/ChatWindowFinder.h"
#include "groupsend/DeliveryRecord.h"
#include "groupsend/PickedWindows.h"
#include "groupsend/PlanBroadcastList.h"
#include "groupsend/PlanMessages.h"
#include "groupsend/UserMessengerProfiles.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBoxes.h"
#include "platform/ReplaceFileContents.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr int kListRefreshMs = 200;

// Marks a round as running for as long as it lives.
class RunningRound {
 public:
  explicit RunningRound(bool& flag) : flag_(&flag) { *flag_ = true; }
  RunningRound(const RunningRound&) = delete;
  RunningRound& operator=(const RunningRound&) = delete;
  ~RunningRound() { *flag_ = false; }

 private:
  bool* flag_;
};

const std::string& yes() {
  static const std::string text = "真"_gbk;
  return text;
}
const std::string& no() {
  static const std::string text = "假"_gbk;
  return text;
}

}  // namespace

std::string groupSendSettingsSection() { return "曜衡安徽快3全能版"_gbk; }

void GroupSendWindow::open() {
  if (exists()) {
    ui_->activateWindow(window_);
    return;
  }
  window_ = ui_->loadWindow(groupSendWindowDesign(), *this);
  if (window_ != 0) ui_->activateWindow(window_);
}

void GroupSendWindow::created(WindowId window) {
  window_ = window;
  const std::string directory = files_->currentDirectory();
  settingsPath_ = settingsPathIn(directory);
  closingWordsPath_ = directory + "\\jieshuyu.ini";
  recordPath_ = deliveryRecordPathIn(directory);
  loadMessengers();
  chatWindows_->bindList(control("选择列表框1"_gbk));
  loadClosingWords();
  const std::string section = groupSendSettingsSection();
  ui_->setChecked(control("超级按钮_带上期号"_gbk),
                  readProfileString(*files_, settingsPath_, section, "带上开奖号"_gbk, yes()) == yes());
  ui_->setChecked(control("超级按钮_图片群发"_gbk),
                  readProfileString(*files_, settingsPath_, section, "图片群发"_gbk, yes()) == yes());
  // Writes the option back and sets the delivery mode, as a click would.
  onPictureModeClicked();
  ui_->setTimerPeriod(control("时钟1"_gbk), kListRefreshMs);
}

void GroupSendWindow::loadClosingWords() {
  // A missing or unreadable file reads as empty; nothing is created here.
  const std::string words = files_->readFile(closingWordsPath_).value_or(std::string());
  ui_->setText(control("编辑框2"_gbk), words.empty() ? "这里添加你的结束语……"_gbk : words);
}

void GroupSendWindow::loadMessengers() {
  const std::string settings = files_->readFile(settingsPath_).value_or(std::string());
  chatWindows_->setPickedWindows(readPickedWindows(settings));
  const UserMessengerProfiles user = readUserMessengerProfiles(settings);
  std::vector<MessengerProfile> profiles = builtInMessengerProfiles();
  profiles.insert(profiles.end(), user.profiles.begin(), user.profiles.end());
  chatWindows_->setProfiles(std::move(profiles));
  if (user.errors.empty()) return;
  // The lines that were read still count; the user learns which ones did not and why.
  std::string text = "配置.ini 的["_gbk + userMessengerSection() + "]里这些行没有用上：\r\n"_gbk;
  for (const MessengerLineError& error : user.errors)
    text += "第"_gbk + std::to_string(error.line) + "行："_gbk + error.reason + "\r\n";
  messages_->show(text, MessageButtons::Ok, MessageIcon::Error);
}

void GroupSendWindow::saveClosingWords() {
  // The whole file is the text, byte for byte; a failed write keeps the old words and leaves
  // nothing to report.
  replaceFileContents(*files_, closingWordsPath_, ui_->text(control("编辑框2"_gbk)));
}

void GroupSendWindow::writeOption(const std::string& key, bool on) {
  writeProfileString(*files_, settingsPath_, groupSendSettingsSection(), key, on ? yes() : no());
}

void GroupSendWindow::clicked(ControlRef control) {
  const std::string name = ui_->controlName(control);
  if (name == "超级按钮_图片群发"_gbk) {
    onPictureModeClicked();
  } else if (name == "超级按钮_带上期号"_gbk) {
    writeOption("带上开奖号"_gbk, ui_->checked(control));
  } else if (name == "超级按钮_保存"_gbk) {
    saveClosingWords();
  } else if (name == "超级按钮_开始发送"_gbk) {
    onStartClicked();
  } else if (name == "超级按钮_移除选取"_gbk) {
    onForgetPickClicked();
  } else if (name == "超级按钮_关闭"_gbk) {
    if (mayClose()) ui_->destroyWindow(window_);
  }
}

void GroupSendWindow::onPictureModeClicked() {
  const ControlRef button = control("超级按钮_图片群发"_gbk);
  const bool on = ui_->checked(button);
  writeOption("图片群发"_gbk, on);
  if (on) {
    chatWindows_->pictureModeOn(control("画板1"_gbk));
  } else {
    chatWindows_->pictureModeOff();
  }
}

void GroupSendWindow::onStartClicked() {
  const ControlRef button = control("超级按钮_开始发送"_gbk);
  chatWindows_->forgetClosedChats();
  if (sendingActive_) {
    sendingActive_ = false;
    ui_->setText(button, "开始发送"_gbk);
    return;
  }
  if (broadcast_->chosenCount() == 0) {
    messages_->show("你还没有选择要群发的计划！"_gbk, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  // Ticks alone do not count: an item must be selected.
  if (ui_->currentCheckItem(control("选择列表框1"_gbk)) == 0) {
    messages_->show("你还没有选择要群发的QQ群！"_gbk, MessageButtons::Ok, MessageIcon::None);
    return;
  }
  sendingActive_ = true;
  ui_->setText(button, "停止发送"_gbk);
  // The round under way already delivers the current plans.
  if (roundRunning_) return;
  const RunningRound running(roundRunning_);
  ui_->pumpPendingEvents();  // the new caption shows before the thread blocks in delivery
  // Even in a draw already delivered: the one-per-draw rule guards against a draw seen again,
  // not against the user.
  sendRound(RoundStart::userStart);
  sendPendingRounds();
}

std::string GroupSendWindow::closingText() const {
  const std::string words = ui_->text(control("编辑框2"_gbk));
  if (!ui_->checked(control("超级按钮_带上期号"_gbk))) return words;
  return issueLine(currentDraw_->latest) + words;
}

void GroupSendWindow::groupSendNow() {
  if (roundRunning_) {
    roundPending_ = true;
    return;
  }
  const RunningRound running(roundRunning_);
  sendRound(RoundStart::newDraw);
  sendPendingRounds();
}

void GroupSendWindow::sendPendingRounds() {
  while (roundPending_) {
    roundPending_ = false;
    sendRound(RoundStart::newDraw);
  }
}

void GroupSendWindow::sendRound(RoundStart start) {
  if (!exists() || !sendingActive_) return;
  const DrawRecord& draw = currentDraw_->latest;
  const std::string issue = draw.issuePrefix + "-" + draw.issue;
  chatWindows_->setRoundDraw(draw.issue.empty() ? std::string() : issue, start);
  // The closing words are taken from the box at each send, saved or not.
  broadcast_->composeAndSend(closingText());
  reportRound(issue);
}

void GroupSendWindow::reportRound(const std::string& issue) {
  const std::vector<ChatDelivery>& round = chatWindows_->lastRound();
  // A record that cannot be written must not stop the sending; the window still shows it.
  appendDeliveryRecord(*files_, recordPath_, clock_->localNow(), issue, round);
  if (exists()) ui_->setText(control("标签_群发结果"_gbk), roundSummary(issue, round));
}

bool GroupSendWindow::mayClose() {
  if (!sendingActive_) return true;
  switch (messages_->show("是否后台继续发送"_gbk, MessageButtons::YesNoCancel, MessageIcon::None)) {
    case MessageAnswer::Yes:
      ui_->setWindowVisible(window_, false);
      return false;
    case MessageAnswer::No:
      sendingActive_ = false;
      return true;
    default:
      return false;
  }
}

bool GroupSendWindow::closeRequested(WindowId) { return mayClose(); }

void GroupSendWindow::destroyed(WindowId) {
  ui_->setTimerPeriod(control("时钟1"_gbk), 0);
  window_ = 0;
}

std::int64_t GroupSendWindow::pickHovering(ControlRef, std::int64_t window) {
  const PickTarget target = chatWindows_->pickTargetAt(static_cast<WindowHandle>(window));
  // The drag starts over this window: no need to tell the user that it cannot be picked.
  if (target.refusal == PickRefusal::ownWindow || target.refusal == PickRefusal::noWindow) {
    showPickStatus("拖到要群发的窗口上再松开鼠标"_gbk);
    return 0;
  }
  if (target.refusal != PickRefusal::none) {
    showPickStatus(pickRefusalText(target.refusal));
    return 0;
  }
  showPickStatus("松开鼠标即选取："_gbk + utf16ToGbkMarked(target.window.title));
  return target.window.handle;
}

void GroupSendWindow::windowPicked(ControlRef, std::int64_t window) {
  const PickTarget target = chatWindows_->pickTargetAt(static_cast<WindowHandle>(window));
  if (target.refusal != PickRefusal::none) {
    showPickStatus(pickRefusalText(target.refusal));
    return;
  }
  const std::string title = utf16ToGbkMarked(target.window.title);
  switch (chatWindows_->addPicked(target.window)) {
    case ChatWindowFinder::PickResult::remembered:
      savePicks("已加入并勾选："_gbk + title);
      return;
    case ChatWindowFinder::PickResult::ticked:
      showPickStatus("已勾选："_gbk + title);
      return;
    case ChatWindowFinder::PickResult::sameTitle:
      showPickStatus("列表里已有同名的窗口："_gbk + title);
      return;
  }
}

void GroupSendWindow::onForgetPickClicked() {
  const ControlRef list = control("选择列表框1"_gbk);
  const int item = ui_->currentCheckItem(list);
  if (item == 0) {
    showPickStatus("先在列表里点选要移除的选取窗口"_gbk);
    return;
  }
  const std::string title = utf16ToGbkMarked(ui_->checkItemText16(list, item));
  if (!chatWindows_->forgetPicked(static_cast<WindowHandle>(ui_->checkItemValue(list, item)))) {
    showPickStatus("只能移除选取的窗口，这一项是自动找到的聊天窗口"_gbk);
    return;
  }
  savePicks("已移除："_gbk + title);
}

void GroupSendWindow::savePicks(std::string text) {
  if (!writePickedWindows(*files_, settingsPath_, chatWindows_->pickedWindows())) {
    text += "（没能写入配置.ini，下次启动时不会记得）"_gbk;
  }
  showPickStatus(text);
}

void GroupSendWindow::showPickStatus(const std::string& text) {
  if (exists()) ui_->setText(control("标签_选取窗口"_gbk), text);
}

void GroupSendWindow::ticked(ControlRef control) {
  if (ui_->controlName(control) == "时钟1"_gbk) chatWindows_->refresh();
}

}  // namespace k3
