#pragma once
// The group-send window: the user ticks the chat windows, writes the closing words, sets the
// two options and switches sending on or off.  Once on, the chosen plans go out at once and
// again after every new draw, also while the window is hidden, until the user stops it.  The
// user's start always sends to every ticked chat; what the main window asks for goes to a chat
// at most once per draw.  One round runs at a time.  Besides the messengers' chats, the user
// may add any window by dragging the target icon onto it; such a window is remembered in the
// settings file and found again after a restart, until the user removes it.
#include <string>

#include "data/DrawRecord.h"
#include "groupsend/GroupSendControl.h"
#include "groupsend/MessageSender.h"
#include "platform/UiToolkit.h"

namespace k3 {

class ChatWindowFinder;
class Clock;
class FileSystem;
class MessageBoxes;
class PlanBroadcastList;

// The settings section the window keeps its options in.  It differs from the main window's,
// and settings files written by earlier versions rely on it.
std::string groupSendSettingsSection();

class GroupSendWindow : public GroupSendControl, private WindowHandlers {
 public:
  // `currentDraw` is the draw the main window shows; its issue heads the closing words.  The
  // clock stamps the delivery record.
  GroupSendWindow(UiToolkit& ui, MessageBoxes& messages, FileSystem& files, Clock& clock, ChatWindowFinder& chatWindows,
                  PlanBroadcastList& broadcast, const DrawPair& currentDraw)
      : ui_(&ui),
        messages_(&messages),
        files_(&files),
        clock_(&clock),
        chatWindows_(&chatWindows),
        broadcast_(&broadcast),
        currentDraw_(&currentDraw) {}

  void open() override;
  // Also writes each ticked chat's outcome to the delivery record and shows the round's
  // outcome under the chat list.  Asked during a round, it follows once that round ends.
  void groupSendNow() override;

  bool sendingActive() const { return sendingActive_; }
  WindowId window() const { return exists() ? window_ : 0; }

 private:
  void created(WindowId window) override;
  bool closeRequested(WindowId window) override;
  void destroyed(WindowId window) override;
  void clicked(ControlRef control) override;
  void ticked(ControlRef control) override;
  std::int64_t pickHovering(ControlRef control, std::int64_t window) override;
  void windowPicked(ControlRef control, std::int64_t window) override;

  bool exists() const { return window_ != 0 && ui_->windowExists(window_); }
  ControlRef control(const std::string& name) const { return ui_->control(window_, name); }
  void onPictureModeClicked();
  void onStartClicked();
  void onForgetPickClicked();
  void showPickStatus(const std::string& text);
  // Writes the remembered picks; a failure is told after `text`.
  void savePicks(std::string text);
  // One round of the current plans, if the window exists and sending is on.
  void sendRound(RoundStart start);
  // The rounds the main window asked for while one ran.
  void sendPendingRounds();
  // Asks about background sending when sending is on; true when the window may close.
  bool mayClose();
  void loadClosingWords();
  // The built-in messengers, those the user lists in the settings file, and the windows the
  // user picked.
  void loadMessengers();
  void saveClosingWords();
  std::string closingText() const;
  void writeOption(const std::string& key, bool on);
  void reportRound(const std::string& issue);

  UiToolkit* ui_;
  MessageBoxes* messages_;
  FileSystem* files_;
  Clock* clock_;
  ChatWindowFinder* chatWindows_;
  PlanBroadcastList* broadcast_;
  const DrawPair* currentDraw_;
  WindowId window_ = 0;
  bool sendingActive_ = false;  // survives hiding the window
  // Delivery lets events run (the start's caption, the clipboard's owner): a click or a draw
  // then must not begin a second round beside this one.
  bool roundRunning_ = false;
  bool roundPending_ = false;
  std::string settingsPath_;
  std::string closingWordsPath_;
  std::string recordPath_;
};

}  // namespace k3
