/*
 * Builds the trend page's charts as SVG text, from draws given newest first or from face tallies.
 * Each chart opens with openSvg and maps values to view-box coordinates through a local lambda y.
 * It appends shapes through the small text and line helpers and closes the svg itself. An empty
 * input yields emptyChart instead. Every coordinate passes through num, so numbers are written
 * with at most one decimal. currentRun and longestRun label draws by the same sum thresholds the
 * strips colour them by.
 */
#include "service/trend/TrendCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "plan/ExactChance.h"
#include "service/trend/TrendPage.h"

namespace k3::drawd {
namespace {

constexpr const char* kBigColour = "#d9534f";
constexpr const char* kSmallColour = "#2b7bd6";
constexpr const char* kOddColour = "#e58e26";
constexpr const char* kEvenColour = "#2a9d6f";

// Coordinates with one decimal keep the page small and the lines smooth.
std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string out = text;
  // Drops a trailing ".0" so whole values stay short: 12.0 gives "12" and "0.0" gives "0", while
  // 4.47 gives "4.5".
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
  return out;
}

std::string percent(double share) {
  char text[32];
  // The share is a fraction, so 0.1667 is written as "16.7%".
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

std::string openSvg(int height, const std::string& label) {
  return "<svg viewBox=\"0 0 " + std::to_string(kChartWidth) + " " + std::to_string(height) +
         "\" preserveAspectRatio=\"xMidYMid meet\" role=\"img\" aria-label=\"" + label + "\">\n";
}

std::string text(double x, double y, const std::string& content, const char* extra = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + extra + ">" + content + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* style) {
  return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " + style +
         "/>\n";
}

std::string emptyChart(int height, const std::string& label) {
  return openSvg(height, label) + text(kChartWidth / 2.0, height / 2.0, "暂无开奖数据", " class=\"mid\"") + "</svg>";
}

// The newest `window` draws, oldest first.
std::vector<const Draw*> oldestFirst(const std::vector<Draw>& newestFirst, int window) {
  // At most window draws are taken; a shorter history gives a shorter list.
  const std::size_t count = std::min<std::size_t>(newestFirst.size(), static_cast<std::size_t>(window));
  std::vector<const Draw*> draws;
  // Walks back from the count-th newest so the oldest of the window comes first; the pointers
  // refer into newestFirst, which must outlive the result.
  for (std::size_t i = count; i-- > 0;) draws.push_back(&newestFirst[i]);
  return draws;
}

bool isBig(const Draw& draw) { return draw.sum() >= 11; }
bool isOdd(const Draw& draw) { return draw.sum() % 2 == 1; }

const char* runLabel(const Draw& draw, bool bySize) { return bySize ? bigSmallOf(draw.sum()) : oddEvenOf(draw.sum()); }

}  // namespace

Run currentRun(const std::vector<Draw>& recentNewestFirst, bool bySize, int window) {
  Run run;
  // Only the newest draws up to window are looked at; with labels 大, 大, 小 the run is ("大", 2), and
  // empty input leaves the empty label with length 0.
  const int count = std::min(static_cast<int>(recentNewestFirst.size()), window);
  if (count == 0) return run;
  run.label = runLabel(recentNewestFirst.front(), bySize);
  while (run.length < count &&
         std::string_view(runLabel(recentNewestFirst[static_cast<std::size_t>(run.length)], bySize)) == run.label)
    ++run.length;
  return run;
}

Run longestRun(const std::vector<Draw>& recentNewestFirst, bool bySize, int window) {
  Run best, current;
  const int count = std::min(static_cast<int>(recentNewestFirst.size()), window);
  for (int i = 0; i < count; ++i) {
    const char* label = runLabel(recentNewestFirst[static_cast<std::size_t>(i)], bySize);
    // current starts with the empty label, so the first draw always opens a run of 1; labels are
    // compared as text, not as pointers.
    current = std::string_view(label) == current.label ? Run{label, current.length + 1} : Run{label, 1};
    // Only a strictly longer run replaces best, so of equal runs the one nearest the newest draw
    // is kept.
    if (current.length > best.length) best = current;
  }
  return best;
}

std::string sumLineChart(const std::vector<Draw>& recentNewestFirst) {
  const std::string label = "近82期和值走势";
  const std::vector<const Draw*> draws = oldestFirst(recentNewestFirst, kDrawsPerDay);
  if (draws.empty()) return emptyChart(kChartHeight, label);
  // The left margin leaves room for the right-aligned axis numbers, the bottom one for the summary
  // line.
  constexpr double left = 30, right = kChartWidth - 8, top = 10, bottom = kChartHeight - 22;
  // Maps sums 3 to 18 from bottom to top: with bottom 128 and top 10, sum 3 sits at 128, 18 at 10,
  // and the mean 10.5 at 128 − 7.5 × 118 / 15 = 69.
  const auto y = [&](double sum) { return bottom - (sum - 3) * (bottom - top) / 15.0; };
  // Spacing is fixed by 82 points across the full width, 362 / 81 ≈ 4.47 apart, so a shorter
  // history ends left of the right edge instead of stretching.
  const double step = (right - left) / (kDrawsPerDay - 1);
  std::string svg = openSvg(kChartHeight, label);
  for (int sum : {3, 7, 11, 14, 18}) {
    svg += line(left, y(sum), right, y(sum), "class=\"grid\"");
    svg += text(left - 4, y(sum) + 4, std::to_string(sum), " class=\"end\"");
  }
  svg += line(left, y(kExpectedSum), right, y(kExpectedSum), "class=\"mean\"");
  std::string points;
  double total = 0;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (i > 0) points += ' ';
    points += num(left + static_cast<double>(i) * step) + "," + num(y(draws[i]->sum()));
    total += draws[i]->sum();
  }
  svg += "<polyline points=\"" + points + "\" class=\"sumline\"/>\n";
  // The dots come after the polyline so they sit on top of it, red for big sums and blue for
  // small.
  for (std::size_t i = 0; i < draws.size(); ++i) {
    svg += "<circle cx=\"" + num(left + static_cast<double>(i) * step) + "\" cy=\"" + num(y(draws[i]->sum())) +
           "\" r=\"2.2\" fill=\"" + (isBig(*draws[i]) ? kBigColour : kSmallColour) + "\"/>\n";
  }
  // The early return for an empty list keeps this division away from zero.
  const double mean = total / static_cast<double>(draws.size());
  svg += text(left, kChartHeight - 6,
              draws.front()->issueText() + " → " + draws.back()->issueText() + " 期，" + std::to_string(draws.size()) +
                  " 期平均 " + num(mean) + "，虚线为期望均值 10.5");
  return svg + "</svg>";
}

std::string faceFrequencyChart(const std::array<long, 7>& faceCounts) {
  const std::string label = "号码出现频率";
  long dice = 0;
  // Only faces 1 to 6 are summed; slot 0 of the tallies is never shown.
  for (int face = 1; face <= 6; ++face) dice += faceCounts[static_cast<std::size_t>(face)];
  if (dice == 0) return emptyChart(kChartHeight, label);
  const double expected = 1.0 / 6.0;
  // chanceInterval takes an int, so the die total is capped to fit before the call; band.low and
  // band.high are counts, turned into shares by dividing by the total.
  const k3::ChanceInterval band = k3::chanceInterval(static_cast<int>(std::min<long>(dice, 2000000000L)), expected);
  const double bandLow = static_cast<double>(band.low) / static_cast<double>(dice);
  const double bandHigh = static_cast<double>(band.high) / static_cast<double>(dice);
  // The axis spans the band twice over, or the widest deviation, so small differences show
  // as what they are: within or beyond chance.
  double halfRange = std::max({2.0 * (bandHigh - expected), 2.0 * (expected - bandLow), 0.005});
  for (int face = 1; face <= 6; ++face) {
    const double share = static_cast<double>(faceCounts[static_cast<std::size_t>(face)]) / static_cast<double>(dice);
    // Faces can only widen the range: a face at 19% lies 0.0233 from 1/6 and asks for at least
    // 0.028.
    halfRange = std::max(halfRange, std::abs(share - expected) * 1.2);
  }
  constexpr double left = 44, right = kChartWidth - 8, top = 12, bottom = kChartHeight - 36;
  // Puts 1/6 at the vertical middle and expected ± halfRange at the top and bottom, so every bar
  // and the band fit.
  const auto y = [&](double share) {
    return (top + bottom) / 2 - (share - expected) * (bottom - top) / (2 * halfRange);
  };
  std::string svg = openSvg(kChartHeight, label);
  svg += "<rect x=\"" + num(left) + "\" y=\"" + num(y(bandHigh)) + "\" width=\"" + num(right - left) + "\" height=\"" +
         num(y(bandLow) - y(bandHigh)) + "\" class=\"band\"/>\n";
  for (double share : {expected - halfRange, expected + halfRange}) {
    svg += line(left, y(share), right, y(share), "class=\"grid\"");
    svg += text(left - 4, y(share) + 4, percent(share), " class=\"end\"");
  }
  svg += line(left, y(expected), right, y(expected), "class=\"mean\"");
  svg += text(left - 4, y(expected) + 4, "1/6", " class=\"end\"");
  const double slot = (right - left) / 6;
  for (int face = 1; face <= 6; ++face) {
    const long count = faceCounts[static_cast<std::size_t>(face)];
    const double share = static_cast<double>(count) / static_cast<double>(dice);
    // Each face gets a sixth of the width, its bar filling the middle 40% of that slot.
    const double x = left + slot * (face - 1) + slot * 0.3;
    const double y0 = y(expected), y1 = y(share);
    // Whether a face lies beyond chance is decided on counts against the band's counts, and the
    // out class lets the page's style colour it apart.
    const bool outside = count < band.low || count > band.high;
    // Each bar grows from the 1/6 line toward the face's share, up or down, and is at least 1 unit
    // tall so a face right at 1/6 still shows.
    svg += "<rect x=\"" + num(x) + "\" y=\"" + num(std::min(y0, y1)) + "\" width=\"" + num(slot * 0.4) +
           "\" height=\"" + num(std::max(std::abs(y1 - y0), 1.0)) + "\" class=\"" + (outside ? "face out" : "face") +
           "\"/>\n";
    svg += text(x + slot * 0.2, bottom + 14, "<tspan class=\"die-label\">" + std::to_string(face) + "</tspan>",
                " class=\"mid\"");
    svg += text(x + slot * 0.2, bottom + 28, percent(share), " class=\"mid small\"");
  }
  return svg + "</svg>";
}

std::string runsChart(const std::vector<Draw>& recentNewestFirst) {
  constexpr int height = 96;
  const std::string label = "近82期大小单双";
  const std::vector<const Draw*> draws = oldestFirst(recentNewestFirst, kDrawsPerDay);
  if (draws.empty()) return emptyChart(height, label);
  constexpr double left = 34, right = kChartWidth - 8;
  // The cell width assumes 82 draws whatever is stored, so a shorter history leaves the right end
  // of each strip empty.
  const double cell = (right - left) / kDrawsPerDay;
  std::string svg = openSvg(height, label);
  const struct {
    const char* name;
    double y;
    bool bySize;
  } strips[] = {{"大小", 8, true}, {"单双", 38, false}};
  for (const auto& strip : strips) {
    svg += text(left - 4, strip.y + 16, strip.name, " class=\"end\"");
    for (std::size_t i = 0; i < draws.size(); ++i) {
      // first means big in the size strip and odd in the parity strip, picking the first colour of
      // each pair.
      const bool first = strip.bySize ? isBig(*draws[i]) : isOdd(*draws[i]);
      const char* colour = strip.bySize ? (first ? kBigColour : kSmallColour) : (first ? kOddColour : kEvenColour);
      svg += "<rect x=\"" + num(left + static_cast<double>(i) * cell) + "\" y=\"" + num(strip.y) + "\" width=\"" +
             num(cell - 0.6) + "\" height=\"22\" fill=\"" + colour + "\"/>\n";
    }
  }
  // The summary runs over the same newest 82 draws the strips show.
  const Run size = currentRun(recentNewestFirst, true, kDrawsPerDay);
  const Run parity = currentRun(recentNewestFirst, false, kDrawsPerDay);
  const Run longSize = longestRun(recentNewestFirst, true, kDrawsPerDay);
  const Run longParity = longestRun(recentNewestFirst, false, kDrawsPerDay);
  svg +=
      text(left, 82,
           std::string("当前 ") + size.label + " 连" + std::to_string(size.length) + "期、" + parity.label + " 连" +
               std::to_string(parity.length) + "期；最长 " + longSize.label + " 连" + std::to_string(longSize.length) +
               "期、" + longParity.label + " 连" + std::to_string(longParity.length) + "期");
  return svg + "</svg>";
}

std::string todayChart(const std::vector<Draw>& recentNewestFirst) {
  const std::string label = "今日开奖";
  if (recentNewestFirst.empty()) return emptyChart(kChartHeight, label);
  // The newest draw's prefix decides which day is drawn.
  const std::string& day = recentNewestFirst.front().prefix;
  constexpr double left = 30, right = kChartWidth - 8, top = 10, bottom = kChartHeight - 30;
  const double slot = (right - left) / kDrawsPerDay;
  // Unlike the sum line, this scale starts at 0, so bar heights stay proportional to the sums: 18
  // reaches top, 9 halfway.
  const auto y = [&](double sum) { return bottom - sum * (bottom - top) / 18.0; };
  std::string svg = openSvg(kChartHeight, label);
  svg += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(right - left) + "\" height=\"" +
         num(bottom - top) + "\" class=\"day\"/>\n";
  for (int sum : {0, 9, 18}) svg += text(left - 4, y(sum) + 4, std::to_string(sum), " class=\"end\"");
  svg += line(left, y(kExpectedSum), right, y(kExpectedSum), "class=\"mean\"");
  int drawn = 0, big = 0, odd = 0;
  for (const Draw& draw : recentNewestFirst) {
    // Relies on newest-first order: the first draw from another day ends the day's draws.
    if (draw.prefix != day) break;
    // Issues outside 1 to 82 have no slot, so they are left out of both the bars and the counts.
    if (draw.issue < 1 || draw.issue > kDrawsPerDay) continue;
    ++drawn;
    big += isBig(draw);
    odd += isOdd(draw);
    // A bar's place comes from its issue number, not its position in the list, so issues not drawn
    // yet stay empty gaps.
    const double x = left + (draw.issue - 1) * slot;
    svg += "<rect x=\"" + num(x + 0.3) + "\" y=\"" + num(y(draw.sum())) + "\" width=\"" + num(slot - 0.6) +
           "\" height=\"" + num(bottom - y(draw.sum())) + "\" fill=\"" + (isBig(draw) ? kBigColour : kSmallColour) +
           "\"/>\n";
  }
  // Issue labels sit at the centre of their slots, hence the half-slot offset.
  for (int issue : {1, 41, 82})
    svg += text(left + (issue - 0.5) * slot, bottom + 12, issueText(issue), " class=\"mid small\"");
  // Small and even are what remains of the day's drawn count.
  svg += text(left, kChartHeight - 3,
              "已开 " + std::to_string(drawn) + "/82 期：大 " + std::to_string(big) + " 小 " +
                  std::to_string(drawn - big) + "，单 " + std::to_string(odd) + " 双 " + std::to_string(drawn - odd),
              " class=\"small\"");
  return svg + "</svg>";
}

}  // namespace k3::drawd
