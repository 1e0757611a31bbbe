/*
 * Keeps the chosen formulas in step with the grid's buttons and refreshes the plan box after each
 * change. A toggle, a new draw and a planner switch all end in render; composeAndSend builds the
 * message from the same chosen list and plan manager.
 */
#include "groupsend/PlanBroadcastList.h"

#include "groupsend/MessageSender.h"
#include "groupsend/PlanMessages.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"
#include "platform/UiToolkit.h"

namespace k3 {

void PlanBroadcastList::onFormulaToggled(ControlRef button) {
  const std::string formula = ui_->text(button);
  if (ui_->checked(button)) {
    chosen_.push_back(formula);
  } else if (const int at = indexOfChosen(formula); at != 0) {
    chosen_.erase(chosen_.begin() + (at - 1));
  }
  render();
}

void PlanBroadcastList::onNewDraw(const DrawRecord& draw) {
  feedDraw(draw);
  render();
}

void PlanBroadcastList::composeAndSend(const std::string& closing) {
  sender_->sendToChecked(composeMessage(*plans_, chosen_, closing));
}

void PlanBroadcastList::onPlannerSelected(const std::string& plannerName) {
  // Entries are cleared before the replay so the previous planner's plans do not remain beside the
  // new ones.
  plans_->clearEntries();
  plans_->setPlanner(plannerName);
  replayHistory(*plans_, *history_);
  render();
}

void PlanBroadcastList::feedDraw(const DrawRecord& draw) {
  plans_->addDraw(draw.issuePrefix, draw.issue, draw.numbers, draw.drawValue);
}

void PlanBroadcastList::render() {
  ui_->setText(planBox_, planBoxText(*plans_, chosen_));
  ui_->moveCaretToEnd(planBox_);
}

int PlanBroadcastList::indexOfText(const std::vector<std::string>& texts, const std::string& text) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace k3
