// A planner switch as the user makes it: clear the plans, replay the whole draw history
// and render the texts of all sixteen formulas.  It runs on the window thread, so it must
// stay far below what a user notices even after months of draws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "groupsend/PlanMessages.h"
#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"
#include "platform/MessageBoxes.h"
#include "settings/AppInfo.h"

namespace {

class SilentMessageBoxes : public k3::MessageBoxes {
 public:
  k3::MessageAnswer show(const std::string&, k3::MessageButtons, k3::MessageIcon) override {
    return k3::MessageAnswer::Ok;
  }
};

// `count` consecutive draws, 82 a day, newest first.
k3::DrawHistory makeHistory(int count) {
  std::mt19937 dice(20261211);
  std::uniform_int_distribution<int> face(1, 6);
  k3::DrawHistory history;
  for (int n = 0; n < count; ++n) {
    const int a = face(dice), b = face(dice), c = face(dice);
    char issue[8], numbers[8];
    std::snprintf(issue, sizeof issue, "%03d", n % 82 + 1);
    std::snprintf(numbers, sizeof numbers, "%d,%d,%d", a, b, c);
    history.push_back(k3::DrawRecord{std::to_string(20260000 + n / 82), issue, "", numbers, a + b + c});
  }
  std::reverse(history.begin(), history.end());
  return history;
}

void plannerSwitch(benchmark::State& state) {
  const k3::AppInfo info = k3::AppInfo::builtIn();
  SilentMessageBoxes messages;
  const k3::FormulaNameDispatch dispatch;
  k3::PlanManager plans(dispatch);
  k3::buildPlans(plans, messages, info.plannerConfiguration, info.formulaList, true);
  std::vector<std::string> all;
  for (int i = 1; i <= plans.getSlotCount(); ++i) all.push_back(plans.formulaNameAt(i));
  const k3::DrawHistory history = makeHistory(static_cast<int>(state.range(0)));
  const std::string planners[] = {info.plannerNames.substr(0, 8), info.plannerNames.substr(9, 8)};

  std::size_t bytes = 0;
  int turn = 0;
  for (auto _ : state) {
    plans.clearEntries();
    plans.setPlanner(planners[turn++ % 2]);
    k3::replayHistory(plans, history);
    const std::string text = k3::planBoxText(plans, all);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["planBoxBytes"] = static_cast<double>(bytes);
}

BENCHMARK(plannerSwitch)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
