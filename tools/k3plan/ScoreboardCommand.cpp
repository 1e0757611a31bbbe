/*
 * Runs `k3plan --scoreboard`: it parses the options, reads draws from a file or standard input,
 * grades the built-in planners against them, and prints a table. readHistory accepts either
 * draw-line text or the export CSV, recognised by its header. The CSV must be oldest first and is
 * reversed, so both forms give a newest-first history. The table is built in GBK so that padding
 * can count bytes as terminal columns, and it is converted to UTF-8 once at the end.
 */
#include "tools/k3plan/ScoreboardCommand.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "plan/IssueOrder.h"
#include "plan/PlanScoreboard.h"
#include "service/store/DrawCsv.h"
#include "service/trend/TrendCache.h"
#include "settings/AppInfo.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"
#include "tools/k3plan/DrawLines.h"
#include "tools/k3plan/InputFile.h"

namespace k3 {
namespace {

// Exit code for every usage, read or parse error reported through fail.
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: k3plan --scoreboard [--periods N] [--draws FILE]\n"
    "  Prints every planner's hit rate with every formula beside the exact chance of a hit\n"
    "  and the 95% interval chance alone gives, for the draws in FILE (or standard input):\n"
    "  k3plan's draw lines, newest first, or the CSV of `k3drawd export`, oldest first.\n"
    "  The chances are for the order the draws list their dice in: over the 56 sorted results\n"
    "  when every draw is ascending, as published, over the 216 ordered throws otherwise.\n"
    "  The 合计 lines pool the eight planners of each formula.\n"
    "  --periods N      issues per plan, 1 to 3 (default 3)\n";

int fail(const std::string& message) {
  std::cerr << "k3plan: " << message << "\n";
  return kBadInput;
}

// The CSV is oldest first, as export writes it; read the other way round every plan would be
// graded against the draws before it.  Empty when each draw is newer than the one before.
std::string csvOrderError(const drawd::DrawCsvImport& csv) {
  std::optional<std::int64_t> previous;
  for (std::size_t i = 0; i < csv.draws.size(); ++i) {
    const drawd::Draw& draw = csv.draws[i];
    const std::optional<std::int64_t> ordinal = issueOrdinal(draw.prefix, draw.issueText());
    if (!ordinal) return "line " + std::to_string(csv.lines[i]) + ": the issue is not one of the draw's day";
    // No issue comes twice (the parser refuses that), so out of order is older.
    if (previous && *ordinal <= *previous) {
      const drawd::Draw& before = csv.draws[i - 1];
      return "line " + std::to_string(csv.lines[i]) + ": the draw " + draw.prefix + "-" + draw.issueText() +
             " is older than " + before.prefix + "-" + before.issueText() + " on line " +
             std::to_string(csv.lines[i - 1]) + " (the CSV is oldest first, as k3drawd export writes it)";
    }
    previous = ordinal;
  }
  return {};
}

// The draws of either file form, newest first; an error naming the line otherwise.
std::string readHistory(const std::string& text, DrawHistory& history) {
  // Only text that starts with the CSV header is read as CSV; all other text goes to
  // parseDrawLines.
  if (text.starts_with(drawd::kDrawCsvHeader)) {
    const drawd::DrawCsvImport csv = drawd::parseDrawCsv(text);
    if (!csv.errors.empty()) return csv.errors.front();
    if (const std::string error = csvOrderError(csv); !error.empty()) return error;
    // Reading backwards turns the oldest-first CSV into the newest-first order that parseDrawLines
    // also gives.
    for (auto draw = csv.draws.rbegin(); draw != csv.draws.rend(); ++draw)
      history.push_back(drawd::drawRecordOf(*draw));
    return {};
  }
  DrawLinesResult lines = parseDrawLines(text);
  history = std::move(lines.history);
  return lines.error;
}

// Pads GBK text, whose bytes are its width on a terminal: two for a Chinese character.
std::string cell(const std::string& gbk, std::size_t width, bool right) {
  // "公式" is four GBK bytes, so in a 14-wide cell it gets 10 spaces. Text longer than the width is
  // not cut, which pushes the later columns right.
  const std::string padding(gbk.size() < width ? width - gbk.size() : 0, ' ');
  return right ? padding + gbk : gbk + padding;
}

}  // namespace

bool wantsScoreboard(int argc, char** argv) {
  // Every argument is scanned, so --scoreboard can appear anywhere on the line.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--scoreboard") return true;
  return false;
}

std::string scoreboardText(const PlanScoreboard& board, int periods, const DrawHistory& history) {
  std::string out;
  if (!history.empty()) {
    // The history is newest first, so back() is the oldest draw and front() the newest, and the
    // range reads from oldest to newest.
    out += "计划成绩："_gbk + history.back().issuePrefix + "-" + history.back().issue + " 至 "_gbk +
           history.front().issuePrefix + "-" + history.front().issue + " 期，"_gbk;
  } else {
    out += "计划成绩："_gbk;
  }
  out +=
      "共 "_gbk + std::to_string(board.drawCount()) + " 期开奖，每个计划 "_gbk + std::to_string(periods) + " 期\n"_gbk;
  out += utf8ToGbk(diceOrderText(board.drawCount(), board.ascendingDrawCount())) + "\n";
  const std::string columns = cell("公式"_gbk, 14, false) + cell("结束"_gbk, 6, true) + cell("中"_gbk, 6, true) +
                              cell("命中率"_gbk, 8, true) + cell("理论概率"_gbk, 10, true) +
                              cell("95%区间"_gbk, 14, true) + "\n";
  // The same row format serves both the planner rows and the pooled rows; a ★ marks each row whose
  // outside() is true.
  const auto line = [](const std::string& who, const ScoreRow& row) {
    return cell(who, 10, false) + cell(row.formula, 14, false) + cell(std::to_string(row.closed), 6, true) +
           cell(std::to_string(row.hits), 6, true) + cell(hitRateText(row), 8, true) +
           cell(percentText(row.chance), 10, true) + cell(intervalText(row), 14, true) +
           (row.outside() ? "  ★"_gbk : "") + "\n";
  };
  out += cell("计划员"_gbk, 10, false) + columns;
  const std::vector<ScoreRow> rows = board.rows(periods);
  int outside = 0;
  for (const ScoreRow& row : rows) {
    outside += row.outside();
    out += line(row.planner, row);
  }
  // The count expected by chance alone is 5% of the rows, rounded half up as (n+10)/20: 128 rows
  // give 6, and 30 rows give 2.
  out += "区间外 "_gbk + std::to_string(outside) + " 行 / 共 "_gbk + std::to_string(rows.size()) +
         " 行（纯凭运气约 "_gbk + std::to_string((rows.size() + 10) / 20) + " 行）\n"_gbk;
  // Every planner's plans of a formula together: the planners differ only by their seeds.
  out += "全部计划员合计\n"_gbk;
  for (const ScoreRow& row : board.pooledRows(periods)) out += line("合计"_gbk, row);
  return gbkToUtf8(out);
}

int runScoreboard(int argc, char** argv) {
  int periods = 3;
  std::string drawsFile = "-";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--scoreboard") continue;
    // --help wins wherever it appears. Options before it are already read but then ignored, and a
    // repeated option keeps its last value.
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (argument != "--periods" && argument != "--draws") {
      std::cerr << kUsage;
      return fail("unknown argument '" + argument + "' with --scoreboard");
    }
    if (i + 1 >= argc) return fail(argument + " needs a value");
    const std::string value = argv[++i];
    if (argument == "--draws") {
      drawsFile = value;
    } else if (value == "1" || value == "2" || value == "3") {
      periods = value[0] - '0';
    } else {
      return fail("--periods must be 1, 2 or 3, not '" + value + "'");
    }
  }
  std::string text;
  if (!readWholeInput(drawsFile, text)) return fail("cannot read the draws file '" + drawsFile + "'");
  DrawHistory history;
  // The error is prefixed by the file name, which is "-" for standard input.
  if (const std::string error = readHistory(text, history); !error.empty()) return fail(drawsFile + ": " + error);

  const AppInfo info = AppInfo::builtIn();
  PlanScoreboard board(info.plannerConfiguration, info.formulaList, info.plannerNames);
  // The configuration error is checked before any draw is added to the board.
  if (!board.error().empty()) return fail("the plan engine refused its configuration: " + gbkToUtf8(board.error()));
  board.addHistory(history);
  const std::string output = scoreboardText(board, periods, history);
  std::fwrite(output.data(), 1, output.size(), stdout);
  // Returns 1 when the output cannot be flushed, so a failed write does not end with 0.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace k3
