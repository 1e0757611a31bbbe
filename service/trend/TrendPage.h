#pragma once
// The trend page, shown in the desktop program's small web view and readable in any browser:
// the newest draw, charts of the draws and the planners' scoreboard.  Self-contained: no
// scripts, no outside resources, no reloads.  The program opens every navigation of its view
// in the system browser, which is where the page's links (the full page, the plan lengths)
// lead.  In a view as narrow as the program's, only the newest draw and the sums show.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/draws/Draw.h"

namespace k3::drawd {

struct NextDraw;

inline constexpr int kTrendPageDraws = 30;

// "大" for a sum of 11 and more, "小" below.
const char* bigSmallOf(int sum);
const char* oddEvenOf(int sum);
// "豹子" (three alike), "对子" (a pair), "顺子" (a run such as 3,4,5) or "三不同".
const char* patternOf(const Draw& draw);

struct TrendStats;

// `stats` null: the draws alone, without the history's charts and the scoreboard.
std::string renderTrendPage(const std::vector<Draw>& recentNewestFirst, const std::optional<NextDraw>& next,
                            const TrendStats* stats = nullptr, int periods = 3);

// The plan length a /trend address asks for: 3 without `periods`, 0 for a value other than 1 to 3.
int trendPeriodsOf(std::string_view target);

}  // namespace k3::drawd
