#pragma once
// The trend page's charts, drawn on the server as inline SVG so that every browser shows
// them without a script, down to the program's web view in its IE11 mode.  Each chart is
// one <svg> sized by its view box; the page scales it to the width it has.
#include <array>
#include <string>
#include <vector>

#include "service/draws/Draw.h"

namespace k3::drawd {

inline constexpr int kChartWidth = 400;
inline constexpr int kChartHeight = 150;
inline constexpr int kDrawsPerDay = 82;
inline constexpr double kExpectedSum = 10.5;

// The sums of the newest 82 draws as a line, oldest on the left, with the expected mean.
std::string sumLineChart(const std::vector<Draw>& recentNewestFirst);

// Each face's share of all dice drawn beside the expected 1/6 and the band chance allows.
std::string faceFrequencyChart(const std::array<long, 7>& faceCounts);

// Big/small and odd/even of the newest 82 draws as two strips of cells.
std::string runsChart(const std::vector<Draw>& recentNewestFirst);

// The newest draw's day: one bar per issue drawn so far, the rest of the day left empty.
std::string todayChart(const std::vector<Draw>& recentNewestFirst);

// The run the newest draws are on ("大", 3) and the longest run among `window` draws.
struct Run {
  const char* label = "";
  int length = 0;
};
Run currentRun(const std::vector<Draw>& recentNewestFirst, bool bySize, int window);
Run longestRun(const std::vector<Draw>& recentNewestFirst, bool bySize, int window);

}  // namespace k3::drawd
