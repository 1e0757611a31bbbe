#pragma once
// Replaying a draw history through the plan manager, as start-up and every planner or
// plan-length change do.
#include "data/DrawRecord.h"

namespace k3 {

class PlanManager;

// Feeds every draw of the history (newest first) to the manager, oldest first.
void replayHistory(PlanManager& plans, const DrawHistory& history);

// Clears the tracked plans, gives every formula the plan length and replays the history.
void applyPlanLength(PlanManager& plans, int planLength, const DrawHistory& history);

}  // namespace k3
