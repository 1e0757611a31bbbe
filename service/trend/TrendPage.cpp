/*
 * Assembles the trend page as one HTML string. It starts from a fixed head holding all the styles,
 * then adds the newest draw and chart cards from TrendCharts. The scoreboard section follows when
 * statistics are given, and a table of the newest draws closes the page. The file also supplies
 * the big/small, odd/even and pattern labels the charts use, and reads the plan length from a
 * request target. Under the max-width:480px rule the wide cards and h2 titles are hidden and the
 * full-page link is shown, so a narrow view keeps the newest draw and the sum chart.
 */
#include "service/trend/TrendPage.h"

#include <algorithm>

#include "service/draws/DrawSnapshot.h"
#include "service/trend/ScoreboardTable.h"
#include "service/trend/TrendCharts.h"
#include "service/trend/TrendStats.h"

namespace k3::drawd {
namespace {

// Draw texts come from the store; escape them all the same.
std::string escapeHtml(std::string_view text) {
  std::string out;
  // Covers the characters that could open a tag or entity or close a double-quoted attribute;
  // every attribute the page writes uses double quotes.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The .plot boxes keep each chart's aspect through padding: 37.5% is 150/400 of the view box and
// 24% is 96/400 for the runs chart.
constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>江苏快3 开奖走势与计划成绩</title>\n<style>\n"
    "body{margin:0;padding:6px 8px;font:13px/1.45 \"Microsoft "
    "YaHei\",SimSun,sans-serif;color:#222;background:#f3f4f6}\n"
    ".page{max-width:1000px;margin:0 auto}\n"
    "h1{font-size:17px;margin:2px 0 4px;color:#b3141b}\n"
    "h2{font-size:14px;margin:0 0 4px;color:#333}\n"
    "p{margin:0 0 6px}\n"
    ".latest{font-size:14px}\n"
    ".die{display:inline-block;width:16px;line-height:16px;border:1px solid #b3141b;border-radius:3px;color:#b3141b;"
    "text-align:center;margin:0 1px;background:#fff;font-weight:bold}\n"
    ".full{display:none}\n"
    ".card{float:left;width:49.25%;margin:0 0 8px;padding:6px 8px 4px;background:#fff;"
    "border:1px solid #dde0e4;border-radius:6px;box-sizing:border-box}\n"
    ".card.odd{clear:left;margin-right:1.5%}\n"
    ".card.score,.card.recent{float:none;clear:both;width:100%}\n"
    ".plot{position:relative;height:0;padding-bottom:37.5%}\n"
    ".plot.runs{padding-bottom:24%}\n"
    ".plot svg{position:absolute;left:0;top:0;width:100%;height:100%;overflow:hidden}\n"
    "svg text{font-size:12px;fill:#555}\n"
    "svg .end{text-anchor:end}svg .mid{text-anchor:middle}svg .small{font-size:11px}\n"
    "svg .die-label{font-weight:bold;fill:#b3141b;font-size:13px}\n"
    "svg .grid{stroke:#e6e8eb;stroke-width:1}\n"
    "svg .mean{stroke:#888;stroke-width:1;stroke-dasharray:4 3}\n"
    "svg .sumline{fill:none;stroke:#9aa3ad;stroke-width:1.3}\n"
    "svg .band{fill:#d8f0df}\n"
    "svg .face{fill:#2b7bd6}svg .face.out{fill:#d9534f}\n"
    "svg .day{fill:#fafafa;stroke:#eee}\n"
    ".note{color:#555;font-size:12px}\n"
    ".tabs a,.tabs b{display:inline-block;padding:1px 10px;border:1px solid "
    "#c9ccd1;border-radius:10px;margin-right:4px;"
    "text-decoration:none;color:#2b7bd6}\n"
    ".tabs b{background:#b3141b;border-color:#b3141b;color:#fff;font-weight:normal}\n"
    ".range{color:#444}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{border-bottom:1px solid #eceef0;padding:2px 6px;text-align:right;white-space:nowrap}\n"
    "th{background:#f6f7f8;font-weight:normal;color:#555}\n"
    ".board td:first-child,.board td:first-child+td,.board th:first-child,.board th:first-child+th{text-align:left}\n"
    ".board tr.first td{border-top:2px solid #d4d7db}\n"
    ".board tr.out td{background:#fff4d6}\n"
    ".recent td{text-align:center}\n"
    ".big{color:#d9534f}.small{color:#2b7bd6}\n"
    "@media (max-width:480px){body{padding:2px 4px;font-size:12px}h1{font-size:14px;margin:0 0 2px}"
    ".latest{font-size:12px;margin:0 0 2px}.latest .day,.wide{display:none}.full{display:block;margin:0 0 2px}"
    ".card{float:none;width:100%;margin:0;padding:0 2px;border:none;background:transparent}h2{display:none}}\n"
    "</style>\n</head>\n<body>\n<div class=\"page\">\n";

// title and classes go into the markup as given, so callers escape any stored text first, as the
// day title does.
std::string chartCard(const char* title, const std::string& svg, const char* classes, const char* plotClass = "plot") {
  return std::string("<div class=\"card ") + classes + "\">\n<h2>" + title + "</h2>\n<div class=\"" + plotClass +
         "\">\n" + svg + "\n</div>\n</div>";
}

std::string recentTable(const std::vector<Draw>& recentNewestFirst) {
  // At most kTrendPageDraws rows, fewer when less is stored.
  const std::size_t shown = std::min<std::size_t>(recentNewestFirst.size(), kTrendPageDraws);
  int big = 0, odd = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    big += recentNewestFirst[i].sum() >= 11;
    // A sum's remainder is 1 for odd and 0 for even, so adding it counts the odd sums.
    odd += recentNewestFirst[i].sum() % 2;
  }
  const int total = static_cast<int>(shown);
  std::string html = "<div class=\"card recent wide\">\n<h2>最近" + std::to_string(total) + "期</h2>\n";
  html += "<p>近" + std::to_string(total) + "期：大 " + std::to_string(big) + " 小 " + std::to_string(total - big) +
          "，单 " + std::to_string(odd) + " 双 " + std::to_string(total - odd) + "</p>\n";
  html +=
      "<table>\n<tr><th>期号</th><th>开奖时间</th><th>号码</th><th>和值</th><th>大小</th><th>单双</th><th>形态</th></"
      "tr>\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const Draw& draw = recentNewestFirst[i];
    const int sum = draw.sum();
    // The cell shows the issue alone; the full prefix-issue name is its tooltip.
    html += "<tr><td title=\"" + escapeHtml(draw.prefix) + "-" + draw.issueText() + "\">" + draw.issueText() +
            "</td><td>" + escapeHtml(draw.drawTime) + "</td><td>";
    for (int die : draw.dice) html += "<span class=\"die\">" + std::to_string(die) + "</span>";
    // The class big or small gives the label the same red or blue as the charts.
    html += "</td><td>" + std::to_string(sum) + "</td><td class=\"" + (sum >= 11 ? "big" : "small") + "\">" +
            bigSmallOf(sum) + "</td><td>" + oddEvenOf(sum) + "</td><td>" + patternOf(draw) + "</td></tr>\n";
  }
  return html + "</table>\n</div>\n";
}

}  // namespace

const char* bigSmallOf(int sum) { return sum >= 11 ? "大" : "小"; }

const char* oddEvenOf(int sum) { return sum % 2 == 1 ? "单" : "双"; }

const char* patternOf(const Draw& draw) {
  // Sorting a copy lets each test compare neighbours: 3,5,4 becomes 3,4,5 and reads as 顺子.
  std::array<int, 3> dice = draw.dice;
  std::sort(dice.begin(), dice.end());
  if (dice[0] == dice[2]) return "豹子";
  // After the triple test, any equal neighbours make a pair.
  if (dice[0] == dice[1] || dice[1] == dice[2]) return "对子";
  if (dice[1] == dice[0] + 1 && dice[2] == dice[1] + 1) return "顺子";
  return "三不同";
}

int trendPeriodsOf(std::string_view target) {
  // Only the query between '?' and '#' is read, and the last periods item wins.
  // "?periods=1&periods=2" gives 2, while "periods=12" or an empty value gives 0.
  const std::size_t query = target.find('?');
  if (query == std::string_view::npos) return kDefaultTrendPeriods;
  std::string_view rest = target.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  int periods = kDefaultTrendPeriods;
  while (!rest.empty()) {
    const std::size_t end = rest.find('&');
    const std::string_view item = rest.substr(0, end);
    if (item.starts_with("periods=")) {
      // 8 is the length of "periods=".
      const std::string_view value = item.substr(8);
      periods = value.size() == 1 && value[0] >= '1' && value[0] <= '3' ? value[0] - '0' : 0;
    }
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return periods;
}

std::string renderTrendPage(const std::vector<Draw>& recentNewestFirst, const std::optional<NextDraw>& next,
                            const TrendStats* stats, int periods) {
  std::string html = kHead;
  html += "<h1>江苏快3 开奖走势</h1>\n";
  // With no draws the page closes right after the heading, without charts, scoreboard or table.
  if (recentNewestFirst.empty()) {
    html += "<p>暂无开奖数据，请稍后再看。</p>\n</div>\n</body>\n</html>\n";
    return html;
  }
  const Draw& newest = recentNewestFirst.front();
  html += "<p class=\"latest\">最新 <span class=\"day\">" + escapeHtml(newest.prefix) + "-</span>" +
          newest.issueText() + " 期 ";
  for (int die : newest.dice) html += "<span class=\"die\">" + std::to_string(die) + "</span>";
  html += " 和值 " + std::to_string(newest.sum()) + " " + bigSmallOf(newest.sum()) + oddEvenOf(newest.sum());
  if (next) {
    // The hour and minute of a full "YYYY-MM-DD HH:MM:SS"; any other text as it is.
    const std::string_view time =
        next->drawTime.size() == 19 ? std::string_view(next->drawTime).substr(11, 5) : std::string_view(next->drawTime);
    // The issue and time come from outside the page's own numbers, so both are escaped.
    html += "<br>下期 " + escapeHtml(next->issue) + " 期 " + escapeHtml(time) + " 开奖";
  }
  html += "</p>\n";
  html += "<p class=\"full\"><a href=\"trend\" target=\"_blank\">打开完整页面：走势图与计划成绩 »</a></p>\n";

  html += chartCard("近82期和值", sumLineChart(recentNewestFirst), "odd") + "\n";
  // The prefix is escaped here because chartCard inserts titles as they are.
  html += chartCard(("当日开奖 " + escapeHtml(newest.prefix)).c_str(), todayChart(recentNewestFirst), "wide") + "\n";
  if (stats) {
    html +=
        chartCard(("号码出现频率（全部 " + std::to_string(stats->storedDraws) + " 期，绿带为运气允许的范围）").c_str(),
                  faceFrequencyChart(stats->faceCounts), "odd wide") +
        "\n";
  }
  html += chartCard("大小、单双走势（近82期，红大蓝小，橙单绿双）", runsChart(recentNewestFirst), "wide", "plot runs") +
          "\n";
  // A target that asked for no valid length, 0 from trendPeriodsOf, falls back to the default
  // length here.
  if (stats) html += scoreboardHtml(*stats, periods >= 1 && periods <= 3 ? periods : kDefaultTrendPeriods);
  html += recentTable(recentNewestFirst);
  html += "</div>\n</body>\n</html>\n";
  return html;
}

}  // namespace k3::drawd
