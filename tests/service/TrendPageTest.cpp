#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "service/protocol/CallKeys.h"
#include "service/draws/DrawFeed.h"
#include "service/DrawService.h"
#include "service/draws/DrawSnapshot.h"
#include "service/trend/TrendCache.h"
#include "service/trend/TrendCharts.h"
#include "service/trend/TrendPage.h"
#include "tests/service/ServiceTestSupport.h"
#include "text/Gbk.h"

namespace k3::drawd {
namespace {

using test::makeDraw;

// `count` draws of consecutive days from 2026-11-01, 82 a day, oldest first; `sorted` lists
// each draw's dice ascending, as results are published.
std::vector<Draw> history(int count, unsigned seed = 5, bool sorted = false) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> face(1, 6);
  std::vector<Draw> draws;
  for (int n = 0; n < count; ++n) {
    const int day = n / 82;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "2026%02d%02d", 11 + day / 30, 1 + day % 30);
    std::array<int, 3> dice{face(random), face(random), face(random)};
    if (sorted) std::sort(dice.begin(), dice.end());
    draws.push_back(makeDraw(prefix, n % 82 + 1, {dice[0], dice[1], dice[2]}));
  }
  return draws;
}

std::vector<Draw> newestFirst(std::vector<Draw> draws) {
  std::reverse(draws.begin(), draws.end());
  if (draws.size() > kMaxRecentDraws) draws.resize(kMaxRecentDraws);
  return draws;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(TrendPage, FullPageHasTheChartsAndAScoreboardRowPerPlannerAndFormula) {
  const std::vector<Draw> draws = history(5000);
  TrendCache cache;
  cache.update(draws);
  const auto snapshot = makeSnapshot(newestFirst(draws), std::nullopt, cache.stats());
  for (int periods = 1; periods <= 3; ++periods) {
    const std::string& page = snapshot->trendPage(periods);
    EXPECT_EQ(occurrences(page, "<svg "), 4u);
    EXPECT_EQ(occurrences(page, "<tr class=\"row"), 128u);
    EXPECT_NE(page.find("data-periods=\"" + std::to_string(periods) + "\""), std::string::npos);
    // The chosen length is shown, the others linked.
    EXPECT_NE(page.find("<b>" + std::to_string(periods) + "期</b>"), std::string::npos);
    EXPECT_EQ(occurrences(page, "href=\"trend?periods="), 2u);
    EXPECT_NE(page.find("X-UA-Compatible\" content=\"IE=edge\""), std::string::npos);
    EXPECT_NE(page.find("<b id=\"score-draws\">5000</b>"), std::string::npos);
    EXPECT_LT(page.size(), 150u * 1024) << periods;
    // Marked rows are exactly those outside their interval.
    int outside = 0;
    for (const k3::ScoreRow& row : cache.stats()->scoreboard[static_cast<std::size_t>(periods - 1)])
      outside += row.outside();
    EXPECT_EQ(occurrences(page, " out\"><td>") - occurrences(page, "<tr class=\"pooled out\">"),
              static_cast<std::size_t>(outside));
    // A pooled line per formula, marked the same way.
    EXPECT_EQ(occurrences(page, "<tr class=\"pooled"), 16u);
    int pooledOutside = 0;
    for (const k3::ScoreRow& row : cache.stats()->pooled[static_cast<std::size_t>(periods - 1)])
      pooledOutside += row.outside();
    EXPECT_EQ(occurrences(page, "<tr class=\"pooled out\">"), static_cast<std::size_t>(pooledOutside));
    EXPECT_NE(page.find("区间外 " + std::to_string(outside) + " 行 / 共 128 行"), std::string::npos);
  }
  const std::string& page = snapshot->trendPage(3);
  const k3::ScoreRow& first = cache.stats()->scoreboard[2].front();
  const std::string row = "<td>" + k3::gbkToUtf8(first.planner) + "</td><td>" + k3::gbkToUtf8(first.formula) +
                          "</td><td>" + std::to_string(first.closed) + "</td><td>" + std::to_string(first.hits) +
                          "</td><td>" + k3::hitRateText(first) + "</td><td>87.5%</td>";
  EXPECT_NE(page.find(row), std::string::npos) << row;
}

TEST(TrendPage, ThePageNamesTheOrderOfTheDiceItsChancesAssume) {
  const struct {
    const char* what;
    std::vector<Draw> draws;
    const char* line;
  } cases[] = {
      {"sorted", history(300, 7, true),
       "骰子顺序：全部 300 期开奖号码都从小到大排列（与官方公布的一样），理论概率按排序后的56种结果计算"},
      {"as thrown", history(300, 7), "骰子顺序：300 期中有 "},
  };
  for (const auto& c : cases) {
    TrendCache cache;
    cache.update(c.draws);
    const std::string page = renderTrendPage(newestFirst(c.draws), std::nullopt, cache.stats().get(), 1);
    EXPECT_NE(page.find(std::string("<p class=\"range\" id=\"dice-order\">") + c.line), std::string::npos) << c.what;
  }
  // One draw listed out of order among sorted ones: a mixed history is scored as drawn.
  std::vector<Draw> mixed = history(300, 7, true);
  mixed[150].dice = {5, 1, 3};
  TrendCache cache;
  cache.update(mixed);
  const std::string page = renderTrendPage(newestFirst(mixed), std::nullopt, cache.stats().get(), 1);
  EXPECT_NE(page.find("骰子顺序：300 期中有 1 期不是从小到大排列，按开出的顺序计分（两种顺序混在一起时也一样）"),
            std::string::npos);
  // The chance of 二同号复选 over one issue: a pair drawn is always side by side once sorted.
  TrendCache sortedCache;
  sortedCache.update(history(300, 7, true));
  const k3::ScoreRow& pooledPair = sortedCache.stats()->pooled[0].back();
  EXPECT_EQ(k3::gbkToUtf8(pooledPair.formula), "二同号复选");
  EXPECT_NEAR(pooledPair.chance, 16.0 / 216, 1e-12);
  EXPECT_NEAR(cache.stats()->pooled[0].back().chance, 11.0 / 216, 1e-12);
}

TEST(TrendPage, WithoutStatisticsOrDrawsThePageStillStands) {
  const std::string bare = renderTrendPage(newestFirst(history(10)), std::nullopt);
  EXPECT_EQ(occurrences(bare, "<svg "), 3u);
  EXPECT_EQ(bare.find("scoreboard"), std::string::npos);
  TrendCache empty;
  const std::string none = renderTrendPage({}, std::nullopt, empty.stats().get());
  EXPECT_NE(none.find("暂无开奖数据"), std::string::npos);
  EXPECT_EQ(none.find("<svg"), std::string::npos);
  // Few draws: the scoreboard says its rates still swing widely.
  TrendCache few;
  few.update(history(100));
  const std::string early = renderTrendPage(newestFirst(history(100)), std::nullopt, few.stats().get());
  EXPECT_NE(early.find("开奖还少"), std::string::npos);
}

TEST(TrendPage, PeriodsComeFromTheQuery) {
  const struct {
    const char* target;
    int periods;
  } cases[] = {{"/trend", 3},
               {"/trend?periods=1", 1},
               {"/trend?x=1&periods=2", 2},
               {"/trend?periods=2#a", 2},
               {"/trend?", 3},
               {"/trend?periods=4", 0},
               {"/trend?periods=", 0},
               {"/trend?periods=12", 0},
               {"/trend?periods=1&periods=x", 0}};
  for (const auto& c : cases) EXPECT_EQ(trendPeriodsOf(c.target), c.periods) << c.target;

  CallKeys keys{"the server secret of these tests"};
  DrawService service(ServiceSettings{}, keys);
  TrendCache cache;
  cache.update(history(200));
  const auto snapshot = makeSnapshot(newestFirst(history(200)), std::nullopt, cache.stats());
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = "GET";
    request.path = "/trend";
    request.target = c.target;
    const HttpResponse response = service.respond(request, Peer{"127.0.0.1", "127.0.0.1:19200"}, *snapshot, {});
    if (c.periods == 0) {
      EXPECT_EQ(response.status, 400) << c.target;
      EXPECT_NE(response.body.find("periods must be 1, 2 or 3"), std::string::npos);
    } else {
      EXPECT_EQ(response.status, 200) << c.target;
      EXPECT_EQ(response.body, snapshot->trendPage(c.periods)) << c.target;
    }
  }
}

TEST(TrendCache, NewDrawsStepTheCountsAndAnyOtherChangeCountsAgain) {
  const std::vector<Draw> draws = history(400, 9);
  TrendCache stepped;
  for (std::size_t n = 300; n <= draws.size(); n += 50)
    stepped.update({draws.begin(), draws.begin() + static_cast<long>(n)});
  TrendCache whole;
  whole.update(draws);
  const auto compare = [](const TrendStats& a, const TrendStats& b) {
    EXPECT_EQ(a.storedDraws, b.storedDraws);
    EXPECT_EQ(a.faceCounts, b.faceCounts);
    EXPECT_EQ(a.firstDraw, b.firstDraw);
    EXPECT_EQ(a.lastDraw, b.lastDraw);
    for (std::size_t length = 0; length < 3; ++length) {
      ASSERT_EQ(a.scoreboard[length].size(), b.scoreboard[length].size());
      for (std::size_t i = 0; i < a.scoreboard[length].size(); ++i) {
        EXPECT_EQ(a.scoreboard[length][i].closed, b.scoreboard[length][i].closed);
        EXPECT_EQ(a.scoreboard[length][i].hits, b.scoreboard[length][i].hits);
      }
    }
  };
  compare(*stepped.stats(), *whole.stats());
  EXPECT_EQ(whole.stats()->storedDraws, 400);
  EXPECT_EQ(whole.stats()->firstDraw, "20261101-001");
  long dice = 0;
  for (int face = 1; face <= 6; ++face) dice += whole.stats()->faceCounts[static_cast<std::size_t>(face)];
  EXPECT_EQ(dice, 1200);

  // An unchanged history keeps the very statistics; a corrected old result counts again.
  const auto before = whole.stats();
  whole.update(draws);
  EXPECT_EQ(whole.stats(), before);
  std::vector<Draw> corrected = draws;
  corrected[10].dice = {6, 6, 6};
  whole.update(corrected);
  TrendCache fresh;
  fresh.update(corrected);
  compare(*whole.stats(), *fresh.stats());
  // A history that lost its oldest draws (a new database) starts again too.
  const std::vector<Draw> shorter(draws.begin() + 100, draws.end());
  whole.update(shorter);
  EXPECT_EQ(whole.stats()->storedDraws, 300);
  EXPECT_EQ(whole.stats()->firstDraw, shorter.front().prefix + "-" + shorter.front().issueText());
}

TEST(TrendCache, TheFeedPublishesStatisticsOfTheWholeStoreWithEachChange) {
  test::TempDir dir;
  std::string error;
  auto store = DrawStore::open(dir.file("draws.db"), error);
  ASSERT_TRUE(store) << error;
  const std::vector<Draw> draws = history(600, 3);
  ASSERT_TRUE(store->putAll({draws.begin(), draws.end() - 1}, DrawSource::kImported));
  DrawBoard board;
  FeedOptions options;
  options.mode = SimulationMode::kOff;
  DrawFeed feed(*store, board, options);
  ASSERT_TRUE(feed.prepare(unixFromBeijing({{2026, 11, 8}, 22, 30, 0}), error)) << error;
  ASSERT_TRUE(board.current()->trend);
  EXPECT_EQ(board.current()->trend->storedDraws, 599);  // more than the recent draws the page lists
  EXPECT_EQ(board.current()->recent.size(), static_cast<std::size_t>(kMaxRecentDraws));

  // Another process records the next result: the next step counts it, and only then.
  std::string otherError;
  DrawStore::open(dir.file("draws.db"), otherError)->put(draws.back(), DrawSource::kOfficial);
  feed.step(unixFromBeijing({{2026, 11, 8}, 22, 31, 0}));
  const auto stats = board.current()->trend;
  EXPECT_EQ(stats->storedDraws, 600);
  TrendCache whole;
  whole.update(draws);
  EXPECT_EQ(stats->faceCounts, whole.stats()->faceCounts);
  EXPECT_EQ(stats->scoreboard[0].front().closed, 600);
  EXPECT_NE(board.current()->trendPage(1).find("<b id=\"score-draws\">600</b>"), std::string::npos);
}

TEST(TrendCharts, SumLineAndRunsCoverTheNewest82Draws) {
  const std::vector<Draw> recent = newestFirst(history(120));
  const std::string sums = sumLineChart(recent);
  EXPECT_EQ(occurrences(sums, "<circle "), 82u);
  EXPECT_NE(sums.find("虚线为期望均值 10.5"), std::string::npos);
  const std::string runs = runsChart(recent);
  EXPECT_EQ(occurrences(runs, "<rect "), 164u);

  std::vector<Draw> streak;
  for (const auto& [issue, dice] : std::vector<std::pair<int, std::array<int, 3>>>{{9, {6, 6, 1}},
                                                                                   {8, {6, 6, 2}},
                                                                                   {7, {6, 5, 2}},
                                                                                   {6, {1, 1, 1}},
                                                                                   {5, {6, 6, 6}},
                                                                                   {4, {6, 6, 6}},
                                                                                   {3, {6, 6, 6}},
                                                                                   {2, {6, 6, 6}},
                                                                                   {1, {1, 2, 3}}})
    streak.push_back(makeDraw("20261211", issue, dice));
  // Sums 13 14 13 3 18 18 18 18 6, newest first.
  const k3::drawd::Run size = currentRun(streak, true, 82);
  EXPECT_STREQ(size.label, "大");
  EXPECT_EQ(size.length, 3);
  const k3::drawd::Run longest = longestRun(streak, true, 82);
  EXPECT_STREQ(longest.label, "大");
  EXPECT_EQ(longest.length, 4);
  EXPECT_EQ(longestRun(streak, true, 3).length, 3);
  EXPECT_EQ(currentRun(streak, false, 82).length, 1);
  EXPECT_EQ(currentRun({}, true, 82).length, 0);
  EXPECT_NE(sumLineChart({}).find("暂无开奖数据"), std::string::npos);
}

TEST(TrendCharts, TodayShowsOnlyTheNewestDaysDraws) {
  std::vector<Draw> recent;
  for (int issue = 5; issue >= 1; --issue) recent.push_back(makeDraw("20261212", issue, {1, 2, 3}));
  for (int issue = 82; issue >= 60; --issue) recent.push_back(makeDraw("20261211", issue, {6, 5, 4}));
  const std::string today = todayChart(recent);
  EXPECT_NE(today.find("已开 5/82 期：大 0 小 5，单 0 双 5"), std::string::npos);
  EXPECT_EQ(occurrences(today, "<rect "), 6u);  // the day's frame and five bars
}

TEST(TrendCharts, FacesBeyondChanceAreMarked) {
  // 3000 dice, 500 expected per face: 600 and 400 are far outside what chance gives.
  const std::string skewed = faceFrequencyChart({0, 600, 500, 500, 500, 500, 400});
  EXPECT_EQ(occurrences(skewed, "class=\"face out\""), 2u);
  EXPECT_NE(skewed.find("20.0%"), std::string::npos);
  const std::string even = faceFrequencyChart({0, 505, 495, 500, 510, 490, 500});
  EXPECT_EQ(occurrences(even, "class=\"face out\""), 0u);
  EXPECT_EQ(occurrences(even, "class=\"face\""), 6u);
  EXPECT_NE(faceFrequencyChart({}).find("暂无开奖数据"), std::string::npos);
}

}  // namespace
}  // namespace k3::drawd
