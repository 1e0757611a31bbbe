#pragma once
// The formulas the user switched on in the formula grid, in the order switched on.  It fills
// the plan box with their plan texts, keeps the plan manager fed with draws, and composes the
// group-send message from the same texts.
#include <string>
#include <vector>

#include "data/DrawRecord.h"
#include "platform/ControlRef.h"

namespace k3 {

class MessageSender;
class PlanManager;
class UiToolkit;

class PlanBroadcastList {
 public:
  // `history` is the main window's draw history, newest first.
  PlanBroadcastList(UiToolkit& ui, PlanManager& plans, const DrawHistory& history, MessageSender& sender)
      : ui_(&ui), plans_(&plans), history_(&history), sender_(&sender) {}

  void bindPlanBox(ControlRef planBox) { planBox_ = planBox; }
  int chosenCount() const { return static_cast<int>(chosen_.size()); }
  // A checked button adds its caption to the chosen formulas, an unchecked one removes it.
  void onFormulaToggled(ControlRef button);
  void onNewDraw(const DrawRecord& draw);
  // The chosen plans joined in order, split where the text grows too long for one chat
  // message, the closing after the last; handed to the sender.  Nothing chosen: "" is sent.
  void composeAndSend(const std::string& closing);
  // The plans of another planner, replayed over the whole history, oldest draw first.
  void onPlannerSelected(const std::string& plannerName);
  void feedDraw(const DrawRecord& draw);
  // The plan box shows the chosen plans, scrolled to their end.
  void render();
  // 1-based; 0 when absent.
  int indexOfChosen(const std::string& formula) const { return indexOfText(chosen_, formula); }
  static int indexOfText(const std::vector<std::string>& texts, const std::string& text);

  const std::vector<std::string>& chosen() const { return chosen_; }

 private:
  UiToolkit* ui_;
  PlanManager* plans_;
  const DrawHistory* history_;
  MessageSender* sender_;
  ControlRef planBox_;
  std::vector<std::string> chosen_;
};

}  // namespace k3
