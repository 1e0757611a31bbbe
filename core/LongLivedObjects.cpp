#include "core/LongLivedObjects.h"

namespace k3 {

LongLivedObjects::LongLivedObjects()
    : formulaNames(std::make_unique<FormulaNameDispatch>()),
      currentDraw(std::make_unique<DrawPair>()),
      plans(std::make_unique<PlanManager>(*formulaNames)),
      drawHistory(std::make_unique<DrawHistory>()),
      newestDraw(std::make_unique<DrawPair>()) {}

LongLivedObjects::~LongLivedObjects() { destroyInOrder(); }

void LongLivedObjects::destroyInOrder() {
  // The plan manager refers to the formula names, so they go after it despite coming first.
  plans.reset();
  formulaNames.reset();
  currentDraw.reset();
  drawHistory.reset();
  newestDraw.reset();
}

}  // namespace k3
