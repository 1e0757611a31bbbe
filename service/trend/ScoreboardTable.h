#pragma once
// The trend page's scoreboard: every planner with every formula at one plan length, its
// record beside the exact chance, and the rows chance alone would rarely give marked.
#include <string>

#include "service/trend/TrendStats.h"

namespace k3::drawd {

inline constexpr int kDefaultTrendPeriods = 3;
inline constexpr int kScoreboardFewDraws = 500;

// The HTML section, with the plan-length selector linking the other lengths.
std::string scoreboardHtml(const TrendStats& stats, int periods);

}  // namespace k3::drawd
