/*
 * Builds the trend page as one HTML string. It starts from a fixed head with inline styles, then
 * adds a summary of the newest draw and the next one, big/small and odd/even counts over up to
 * kTrendPageDraws newest draws, one table row per draw, and a bar chart of how often each face
 * came up. Text from the store goes through escapeHtml. Numbers are written straight from
 * integers. The classifiers bigSmallOf, oddEvenOf and patternOf give the labels used in each row.
 */
#include "service/TrendPage.h"

#include <algorithm>

#include "service/DrawSnapshot.h"

namespace k3::drawd {
namespace {

// Draw texts come from the store; escape them all the same.
std::string escapeHtml(std::string_view text) {
  // Attribute values on this page use double quotes, so '"' is replaced together with &, < and >.
  // Every other character is copied unchanged.
  std::string out;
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

constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>江苏快3 开奖走势</title>\n<style>\n"
    "body{margin:0;padding:4px;font:12px/1.4 \"Microsoft YaHei\",SimSun,sans-serif;color:#222;background:#fff}\n"
    "h1{font-size:14px;margin:0 0 2px;color:#b00}\n"
    "p{margin:0 0 4px}\n"
    "table{border-collapse:collapse;width:100%;max-width:560px}\n"
    "th,td{border:1px solid #ddd;padding:1px 3px;text-align:center;white-space:nowrap}\n"
    "th{background:#f4f4f4;font-weight:normal}\n"
    ".die{display:inline-block;width:14px;border:1px solid #b00;border-radius:3px;color:#b00;margin:0 1px}\n"
    ".big{color:#c00}.small{color:#06c}\n"
    ".bar{display:inline-block;height:8px;background:#e88;vertical-align:middle}\n"
    ".chart td{border:none;text-align:left;padding:0 2px}\n"
    "</style>\n</head>\n<body>\n";

}  // namespace

// Three dice sum to 3..18, so 11..18 is big and 3..10 is small.
const char* bigSmallOf(int sum) { return sum >= 11 ? "大" : "小"; }

// A sum of 9 gives 单 and a sum of 10 gives 双.
const char* oddEvenOf(int sum) { return sum % 2 == 1 ? "单" : "双"; }

const char* patternOf(const Draw& draw) {
  std::array<int, 3> dice = draw.dice;
  // Sorting a copy means only neighbours need comparing. For example, dice 5,3,4 sort to 3,4,5.
  std::sort(dice.begin(), dice.end());
  if (dice[0] == dice[2]) return "豹子";
  // After sorting, a pair must sit side by side. Triples are caught first, so this line only sees
  // exactly two equal dice.
  if (dice[0] == dice[1] || dice[1] == dice[2]) return "对子";
  // This is reached only with three distinct dice. It needs consecutive values, so 6,1,2 is 三不同,
  // not a run.
  if (dice[1] == dice[0] + 1 && dice[2] == dice[1] + 1) return "顺子";
  return "三不同";
}

std::string renderTrendPage(const std::vector<Draw>& recentNewestFirst, const std::optional<NextDraw>& next) {
  std::string html = kHead;
  html += "<h1>江苏快3 开奖走势</h1>\n";
  // With no draws the page ends here, so `front()` below is never called on an empty list.
  if (recentNewestFirst.empty()) {
    html += "<p>暂无开奖数据，请稍后再看。</p>\n</body>\n</html>\n";
    return html;
  }
  // 45 stored draws show 30 rows. 12 stored draws show 12 rows.
  const std::size_t shown = std::min<std::size_t>(recentNewestFirst.size(), kTrendPageDraws);
  const Draw& newest = recentNewestFirst.front();
  // issueText and numbersText contain only digits and commas, so only the prefix is escaped.
  html += "<p>最新 " + escapeHtml(newest.prefix) + "-" + newest.issueText() + " 期：" + newest.numbersText() +
          " 和值 " + std::to_string(newest.sum());
  if (next) {
    // The hour and minute of a full "YYYY-MM-DD HH:MM:SS"; any other text as it is.
    const std::string_view time =
        next->drawTime.size() == 19 ? std::string_view(next->drawTime).substr(11, 5) : std::string_view(next->drawTime);
    html += "<br>下期 " + escapeHtml(next->issue) + " 期 " + escapeHtml(time) + " 开奖";
  }
  html += "</p>\n";

  int big = 0, odd = 0;
  // The array has seven slots so that each face indexes its own slot. Slot 0 stays zero and the
  // chart skips it.
  std::array<int, 7> numberCount{};
  for (std::size_t i = 0; i < shown; ++i) {
    const Draw& draw = recentNewestFirst[i];
    // The bool adds 1 for a big sum. The next line adds sum % 2, which is 1 for an odd sum.
    big += draw.sum() >= 11;
    odd += draw.sum() % 2;
    for (int die : draw.dice) ++numberCount[die];
  }
  const int total = static_cast<int>(shown);
  html += "<p>近" + std::to_string(total) + "期：大 " + std::to_string(big) + " 小 " + std::to_string(total - big) +
          "，单 " + std::to_string(odd) + " 双 " + std::to_string(total - odd) + "</p>\n";

  html +=
      "<table>\n<tr><th>期号</th><th>号码</th><th>和值</th><th>大小</th><th>单双</th><th>形态</th><th>和值走势</th></"
      "tr>\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const Draw& draw = recentNewestFirst[i];
    const int sum = draw.sum();
    const char* sizeClass = sum >= 11 ? "big" : "small";
    html += "<tr><td title=\"" + escapeHtml(draw.prefix) + "-" + draw.issueText() + " " + escapeHtml(draw.drawTime) +
            "\">" + draw.issueText() + "</td><td>";
    for (int die : draw.dice) html += "<span class=\"die\">" + std::to_string(die) + "</span>";
    // The bar width is 4 px per point of the sum: a sum of 3 gives 12 px and a sum of 18 gives 72
    // px.
    html += "</td><td>" + std::to_string(sum) + "</td><td class=\"" + sizeClass + "\">" + bigSmallOf(sum) +
            "</td><td>" + oddEvenOf(sum) + "</td><td>" + patternOf(draw) + "</td><td style=\"text-align:left\">" +
            "<span class=\"bar\" style=\"width:" + std::to_string(sum * 4) + "px\"></span></td></tr>\n";
  }
  html += "</table>\n";

  // How often each number came up: a text chart that needs no script.
  html += "<p>近" + std::to_string(total) + "期号码出现次数：</p>\n<table class=\"chart\">\n";
  // The maximum is taken over faces 1..6 only, leaving out the unused slot 0.
  const int most = *std::max_element(numberCount.begin() + 1, numberCount.end());
  for (int number = 1; number <= 6; ++number) {
    // The most frequent face gets a 120 px bar and the others are scaled with integer division.
    // With a maximum of 20, a count of 15 gives 90 px and 7 gives 42 px. The `most > 0` guard
    // avoids dividing by zero.
    const int width = most > 0 ? numberCount[number] * 120 / most : 0;
    html += "<tr><td><span class=\"die\">" + std::to_string(number) +
            "</span></td><td><span class=\"bar\" style=\"width:" + std::to_string(width) + "px\"></span> " +
            std::to_string(numberCount[number]) + "</td></tr>\n";
  }
  html += "</table>\n</body>\n</html>\n";
  return html;
}

}  // namespace k3::drawd
