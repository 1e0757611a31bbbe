/*
 * Renders the trend page's scoreboard card as an HTML string: tabs for every plan length with the
 * chosen one in bold, then either the engine's error or a range line, the pooled table, a count of
 * rows outside their interval and the per-planner table. Text from the engine is GBK and is
 * converted to UTF-8 and escaped before it goes in; the statistics arrays are read at index
 * periods - 1.
 */
#include "service/trend/ScoreboardTable.h"

#include "text/Gbk.h"

namespace k3::drawd {
namespace {

// Names come from the engine's configuration; escape them all the same.
std::string escaped(const std::string& text) {
  // Enough for text inside elements, where these three are the characters that matter; quotes are
  // left as they are.
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Seven headers, matching the seven cells that scoreCells writes; the last column only holds a
// star for rows outside their interval.
const char kColumns[] =
    "<th>公式</th><th>结束</th><th>中</th><th>命中率</th><th>理论概率</th><th>95%区间</th><th></th>";

std::string scoreCells(const k3::ScoreRow& row) {
  return "<td>" + escaped(k3::gbkToUtf8(row.formula)) + "</td><td>" + std::to_string(row.closed) + "</td><td>" +
         std::to_string(row.hits) + "</td><td>" + k3::hitRateText(row) + "</td><td>" + k3::percentText(row.chance) +
         "</td><td>" + k3::intervalText(row) + "</td><td>" + (row.outside() ? "★" : "") + "</td>";
}

// Every planner's plans of a formula together, first: the planners differ only by their seeds.
std::string pooledTable(const std::vector<k3::ScoreRow>& pooled) {
  std::string html = "<table class=\"board\" id=\"pooled\">\n<thead><tr><th>全部计划员合计</th>" +
                     std::string(kColumns) + "</tr></thead>\n<tbody>\n";
  for (const k3::ScoreRow& row : pooled)
    html += std::string("<tr class=\"pooled") + (row.outside() ? " out" : "") + "\"><td>合计</td>" + scoreCells(row) +
            "</tr>\n";
  return html + "</tbody>\n</table>\n";
}

}  // namespace

// periods must lie between 1 and kMaxPlanLength, because it picks the per-length statistics at
// periods - 1 below.
std::string scoreboardHtml(const TrendStats& stats, int periods) {
  std::string html = "<div class=\"card wide score\">\n<h2>计划成绩与理论概率</h2>\n";
  html +=
      "<p "
      "class=\"note\">"
      "每个计划员只是随机数的一个种子：计划中的概率只由公式和期数决定。理论概率是按公式对全部开奖结果精确算出的、"
      "该行计划命中的平均概率（开奖号码从小到大排列时，个/十/百位定码各组号码的概率不同，各行因此略有差别），"
      "区间是纯凭运气时命中率有95%机会落入的范围。标★的行落在区间外，纯属运气时大约每20行就有1行如此，"
      "不说明哪个计划员更准。“合计”行把8位计划员同一公式的计划加在一起；同一期各计划员的种子只差一个常数，"
      "计划彼此相关，所以它的区间按一位计划员的计划数算。</p>\n";
  html += "<p class=\"tabs\">计划期数：";
  for (int length = 1; length <= k3::kMaxPlanLength; ++length) {
    const std::string name = std::to_string(length) + "期";
    html += length == periods ? "<b>" + name + "</b>"
                              : "<a href=\"trend?periods=" + std::to_string(length) + "\">" + name + "</a>";
    html += " ";
  }
  html += "</p>\n";
  if (!stats.scoreboardError.empty()) {
    return html + "<p>计划引擎无法建立：" + escaped(k3::gbkToUtf8(stats.scoreboardError)) + "</p>\n</div>\n";
  }
  html += "<p class=\"range\">统计范围：" +
          (stats.storedDraws > 0 ? stats.firstDraw + " 至 " + stats.lastDraw + " 期，" : std::string()) +
          "共 <b id=\"score-draws\">" + std::to_string(stats.storedDraws) + "</b> 期开奖，每个计划 " +
          std::to_string(periods) + " 期";
  if (stats.storedDraws < kScoreboardFewDraws) html += "（开奖还少，命中率起伏会很大）";
  html += "</p>\n";
  html += "<p class=\"range\" id=\"dice-order\">" + stats.diceOrder + "</p>\n";
  html += pooledTable(stats.pooled[static_cast<std::size_t>(periods - 1)]);
  const auto& rows = stats.scoreboard[static_cast<std::size_t>(periods - 1)];
  int outside = 0;
  // outside() is a bool, counted as 0 or 1.
  for (const k3::ScoreRow& row : rows) outside += row.outside();
  // (n + 10) / 20 rounds 5% of the rows to the nearest whole: 160 rows give 8, 30 give 2, 29 give
  // 1.
  html += "<p class=\"range\">区间外 " + std::to_string(outside) + " 行 / 共 " + std::to_string(rows.size()) +
          " 行（纯凭运气约 " + std::to_string((rows.size() + 10) / 20) + " 行）</p>\n";
  html += "<table class=\"board\" id=\"scoreboard\" data-periods=\"" + std::to_string(periods) +
          "\">\n<thead><tr><th>计划员</th>" + kColumns + "</tr></thead>\n<tbody>\n";
  // Rows are taken as grouped by planner, and the first row of each group gets the class "first";
  // the very first row gets it unless its planner name is empty.
  std::string planner;
  for (const k3::ScoreRow& row : rows) {
    std::string classes = "row";
    if (row.planner != planner) classes += " first";
    if (row.outside()) classes += " out";
    planner = row.planner;
    html += "<tr class=\"" + classes + "\"><td>" + escaped(k3::gbkToUtf8(row.planner)) + "</td>" + scoreCells(row) +
            "</tr>\n";
  }
  return html + "</tbody>\n</table>\n</div>\n";
}

}  // namespace k3::drawd
