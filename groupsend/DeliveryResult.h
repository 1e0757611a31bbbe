#pragma once
// What became of one delivery to one chat window, and the words the user reads for it.
#include <string>
#include <vector>

#include "platform/DesktopWindows.h"

namespace k3 {

enum class DeliveryResult {
  sent,
  windowClosed,   // the chat window was gone
  notInFront,     // the system would not bring it to the front, or it left the front
  pasteNotTaken,  // the chat window did not read the paste in time: no send key pressed
  notResponding,  // its program stopped answering messages
  clipboardBusy,  // the clipboard could not be borrowed, or another program took it
};

// "已发送", or "未发送：" and the reason in plain words (GBK).
std::string deliveryResultText(DeliveryResult result);

// One ticked chat of a round.
struct ChatDelivery {
  WindowHandle window = 0;
  std::u16string title;  // as the list shows it
  DeliveryResult result = DeliveryResult::sent;
  // Served for this draw by an earlier round: nothing went out now.
  bool servedBefore = false;
  // Another program held the clipboard past every retry, so the user's content did not come
  // back after this delivery (and no later one of the round put it back).
  bool clipboardNotRestored = false;
  std::string kind;  // the messenger it belongs to (MessengerProfile::kind)
};

// The outcome as the delivery record writes it: deliveryResultText, and a note when the
// user's clipboard did not come back.
std::string chatDeliveryText(const ChatDelivery& chat);

// The line under the chat list after a round: the draw, how many chats got the message, each
// chat that got nothing with its reason (a title's characters GBK lacks marked as in the
// delivery record), and whether the user's clipboard did not come back.
// "" for a round without ticked chats.
std::string roundSummary(const std::string& issue, const std::vector<ChatDelivery>& round);

}  // namespace k3
