#pragma once
// Registers every formula of the first planner block with the plan manager.
#include <string>

namespace k3 {

class PlanManager;
class MessageBoxes;

// Display names come from the formula list (names separated by spaces and line breaks) when
// useFormulaList is set, one per non-empty plan type in order; otherwise from the
// configuration.  False when the configuration has no block, a plan type is refused, or
// there are more plan types than formula names; the plans added before stay.
bool buildPlans(PlanManager& manager, MessageBoxes& messages, const std::string& configuration,
                const std::string& formulaList, bool useFormulaList);

}  // namespace k3
