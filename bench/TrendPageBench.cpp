// The trend page's cost on the service's writer thread.  A new draw steps the scoreboard's
// replays once and renders the three pages (one per plan length); an import or a corrected
// result replays the whole stored history.  Requests only copy the rendered page.
#include <benchmark/benchmark.h>

#include <random>

#include "service/draws/DrawSnapshot.h"
#include "service/draws/IssueSchedule.h"
#include "service/trend/TrendCache.h"
#include "service/trend/TrendPage.h"

namespace {

using k3::drawd::Draw;

// `count` draws of consecutive days, 82 a day, oldest first.
std::vector<Draw> makeHistory(int count) {
  std::mt19937 dice(20261213);
  std::uniform_int_distribution<int> face(1, 6);
  std::vector<Draw> draws;
  for (int n = 0; n < count; ++n) {
    const int day = 1 + n / 82;
    char prefix[16], time[32];
    std::snprintf(prefix, sizeof prefix, "2026%02d%02d", 1 + (day - 1) / 28, 1 + (day - 1) % 28);
    std::snprintf(time, sizeof time, "2026-%02d-%02d 08:40:00", 1 + (day - 1) / 28, 1 + (day - 1) % 28);
    draws.push_back(Draw{prefix, n % 82 + 1, time, {face(dice), face(dice), face(dice)}});
  }
  return draws;
}

std::vector<Draw> newestFirst(const std::vector<Draw>& oldestFirst, std::size_t count) {
  std::vector<Draw> recent(oldestFirst.rbegin(),
                           oldestFirst.rbegin() + static_cast<long>(std::min(count, oldestFirst.size())));
  return recent;
}

// What the writer does after each new draw: count it and render the snapshot's pages.
void newDrawPublished(benchmark::State& state) {
  const std::vector<Draw> all = makeHistory(static_cast<int>(state.range(0)) + 1000);
  std::vector<Draw> history(all.begin(), all.begin() + state.range(0));
  k3::drawd::TrendCache cache;
  cache.update(history);
  std::size_t next = history.size();
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (next == all.size()) {
      state.PauseTiming();
      history.resize(static_cast<std::size_t>(state.range(0)));
      cache.update(history);
      next = history.size();
      state.ResumeTiming();
    }
    history.push_back(all[next++]);
    cache.update(history);
    const auto snapshot =
        k3::drawd::makeSnapshot(newestFirst(history, k3::drawd::kMaxRecentDraws), std::nullopt, cache.stats());
    bytes = snapshot->trendPage(3).size();
    benchmark::DoNotOptimize(snapshot.get());
  }
  state.counters["pageBytes"] = static_cast<double>(bytes);
}

// One page from counted statistics.
void renderPage(benchmark::State& state) {
  const std::vector<Draw> history = makeHistory(static_cast<int>(state.range(0)));
  k3::drawd::TrendCache cache;
  cache.update(history);
  const std::vector<Draw> recent = newestFirst(history, k3::drawd::kMaxRecentDraws);
  for (auto _ : state) {
    const std::string page = k3::drawd::renderTrendPage(recent, std::nullopt, cache.stats().get(), 3);
    benchmark::DoNotOptimize(page.data());
  }
}

// Counting everything again, as after an import.
void recountHistory(benchmark::State& state) {
  const std::vector<Draw> history = makeHistory(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    k3::drawd::TrendCache cache;
    cache.update(history);
    benchmark::DoNotOptimize(cache.stats().get());
  }
}

BENCHMARK(newDrawPublished)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(renderPage)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(recountHistory)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
