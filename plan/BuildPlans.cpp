/*
 * Splits the formula list into names, parses the configuration's planner blocks, and registers
 * each non-empty plan type of the first block. A registration carries a display name and the group
 * header's number as the plan length.
 */
#include "plan/BuildPlans.h"

#include <vector>

#include "text/GbkString.h"
#include "plan/PlanManager.h"
#include "plan/PlannerConfigParser.h"

namespace k3 {
namespace {

// Line breaks become spaces before splitting, so "a  b" yields an empty word. The loop below skips
// such empty words.
std::vector<std::string> words(const std::string& text) { return gbkSplit(gbkReplaceAll(text, "\r\n", " "), " "); }

}  // namespace

bool buildPlans(PlanManager& manager, MessageBoxes& messages, const std::string& configuration,
                const std::string& formulaList, bool useFormulaList) {
  const std::vector<std::string> formulaNames = useFormulaList ? words(formulaList) : std::vector<std::string>{};
  std::vector<PlannerRecord> planners;
  PlannerConfigParser(messages).parse(configuration, planners);
  if (planners.empty()) return false;

  std::size_t added = 0;
  for (const FormulaGroup& group : planners.front().groups) {
    const std::vector<std::string> planTypes = words(group.planTypes);
    const std::vector<std::string> displayNames = words(group.displayNames);
    // Every plan in a group shares the plan length read from the group's header.
    const int planLength = toInt(group.header);
    for (std::size_t i = 0; i < planTypes.size(); ++i) {
      if (planTypes[i].empty()) continue;
      std::string displayName;
      if (!formulaNames.empty()) {
        // `added` counts across all groups, while `i` restarts per group. With formula names "A
        // B\r\nC" and two groups of two types, the fourth type finds added = 3 and fails.
        if (added >= formulaNames.size()) return false;  // a plan type without a formula name
        displayName = formulaNames[added];
      } else if (i < displayNames.size()) {
        // A plan type past the end of its group's display names gets an empty name.
        displayName = displayNames[i];
      }
      if (!manager.addFormula(planTypes[i], displayName, planLength)) return false;
      ++added;
    }
  }
  return true;
}

}  // namespace k3
