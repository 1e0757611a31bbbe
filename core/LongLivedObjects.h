#pragma once
// The process-wide objects of the program, created before any window in a fixed order and
// destroyed by the exit clean-up, each exactly once.
#include <memory>

#include "data/DrawRecord.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"

namespace k3 {

struct LongLivedObjects {
  LongLivedObjects();
  ~LongLivedObjects();
  LongLivedObjects(const LongLivedObjects&) = delete;
  LongLivedObjects& operator=(const LongLivedObjects&) = delete;

  // Members are created in declaration order; destroyInOrder releases them in the same order.
  std::unique_ptr<FormulaNameDispatch> formulaNames;
  std::unique_ptr<DrawPair> currentDraw;
  std::unique_ptr<PlanManager> plans;
  std::unique_ptr<DrawHistory> drawHistory;
  std::unique_ptr<DrawPair> newestDraw;

  void destroyInOrder();
};

}  // namespace k3
