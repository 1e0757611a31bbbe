/*
 * Rebuilds the plan manager's tracked plans by replaying a newest-first draw history, oldest draw
 * first.
 */
#include "plan/PlanReplay.h"

#include "plan/PlanManager.h"

namespace k3 {

void replayHistory(PlanManager& plans, const DrawHistory& history) {
  for (auto draw = history.rbegin(); draw != history.rend(); ++draw)
    plans.addDraw(draw->issuePrefix, draw->issue, draw->numbers, draw->drawValue);
}

void applyPlanLength(PlanManager& plans, int planLength, const DrawHistory& history) {
  // Clearing first keeps plans made under the old length out of the replay.
  plans.clearEntries();
  plans.setPlanLength(planLength, "", false);
  replayHistory(plans, history);
}

}  // namespace k3
