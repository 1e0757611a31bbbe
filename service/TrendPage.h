#pragma once
// The trend page of the recent draws, shown in the desktop program's small web view and
// readable in any browser.  Self-contained: no scripts, no outside resources, no reloads
// (the program opens every navigation of its view in the system browser).
#include <optional>
#include <string>
#include <vector>

#include "service/Draw.h"

namespace k3::drawd {

struct NextDraw;

inline constexpr int kTrendPageDraws = 30;

// "大" for a sum of 11 and more, "小" below.
const char* bigSmallOf(int sum);
const char* oddEvenOf(int sum);
// "豹子" (three alike), "对子" (a pair), "顺子" (a run such as 3,4,5) or "三不同".
const char* patternOf(const Draw& draw);

std::string renderTrendPage(const std::vector<Draw>& recentNewestFirst, const std::optional<NextDraw>& next);

}  // namespace k3::drawd
