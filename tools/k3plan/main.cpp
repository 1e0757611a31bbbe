// k3plan: the plan engine from the command line.  Prints the plan texts the main window's
// plan box would show for a draw history, so anyone can check the engine from outside.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "groupsend/PlanMessages.h"
#include "plan/BuildPlans.h"
#include "plan/FormulaNameDispatch.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"
#include "platform/posix/ConsoleMessageBoxes.h"
#include "settings/AppInfo.h"
#include "text/Gbk.h"
#include "tools/k3plan/DrawLines.h"
#include "tools/k3plan/InputFile.h"
#include "tools/k3plan/ScoreboardCommand.h"

namespace {

// Exit status for bad arguments, unknown names and unreadable or malformed draws; `fail` returns
// it so each check can end `main` in one statement.
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: k3plan [--planner NAME] [--periods N] [--formula NAME]... [--draws FILE]\n"
    "  Prints the plan texts for the draws in FILE (or standard input; one draw a line,\n"
    "  prefix|+|issue|+|time|+|numbers|+|value, newest first).\n"
    "  --planner NAME   planner whose forecasts to show (default: the first planner)\n"
    "  --periods N      issues per plan, 1 to 3 (default 3)\n"
    "  --formula NAME   a formula to show, repeatable, in the order given (default: all)\n"
    "       k3plan --scoreboard [--periods N] [--draws FILE]\n"
    "  Prints every planner's record against the exact chance (k3plan --scoreboard --help).\n";

// The command line's choices, kept in UTF-8 until `main` converts names to GBK for the engine;
// when --draws is absent, `drawsFile` stays "-", which is what `readWholeInput` gets for the usage
// text's standard-input case.
struct Options {
  std::string planner;  // UTF-8
  int periods = 3;
  std::vector<std::string> formulas;  // UTF-8
  std::string drawsFile = "-";
};

// Writes the message to standard error, never to standard output, and returns 2.
int fail(const std::string& message) {
  std::cerr << "k3plan: " << message << "\n";
  return kBadInput;
}

// Empty error when the arguments are good.
std::string parseArguments(int argc, char** argv, Options& options) {
  // Every argument must be one of the four value-taking options, so any other word is an error. A
  // repeated --planner, --draws or --periods keeps its last value, while --formula accumulates.
  // For example, "--periods 2 --formula X --formula Y" gives periods 2 and formulas {X, Y}.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool takesValue =
        argument == "--planner" || argument == "--periods" || argument == "--formula" || argument == "--draws";
    if (!takesValue) return "unknown argument '" + argument + "'";
    if (i + 1 >= argc) return argument + " needs a value";
    const std::string value = argv[++i];
    if (argument == "--planner") {
      options.planner = value;
    } else if (argument == "--formula") {
      options.formulas.push_back(value);
    } else if (argument == "--draws") {
      options.drawsFile = value;
    } else if (value == "1" || value == "2" || value == "3") {
      options.periods = value[0] - '0';
    } else {
      return "--periods must be 1, 2 or 3, not '" + value + "'";
    }
  }
  return {};
}

// Planner names are separated by spaces in the built-in list.
bool isKnownPlanner(const std::string& plannerList, const std::string& name) {
  // The `>>` operator splits the list on any whitespace, and the match is exact and
  // case-sensitive.
  std::istringstream names(plannerList);
  std::string known;
  while (names >> known) {
    if (known == name) return true;
  }
  return false;
}

// Slots are numbered from 1 to `getSlotCount()` inclusive. The names are joined with single spaces
// and converted from GBK so the error message is UTF-8.
std::string knownFormulas(const k3::PlanManager& plans) {
  std::string names;
  for (int i = 1; i <= plans.getSlotCount(); ++i) names += (i > 1 ? " " : "") + k3::gbkToUtf8(plans.formulaNameAt(i));
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // This check comes before the --help scan so that "k3plan --scoreboard --help" reaches the
  // scoreboard's own help.
  if (k3::wantsScoreboard(argc, argv)) return k3::runScoreboard(argc, argv);
  // --help or -h anywhere wins, even after an argument that parsing would reject.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  Options options;
  // On a bad argument, the usage and then the reason go to standard error, and the exit status is
  // 2.
  if (const std::string error = parseArguments(argc, argv, options); !error.empty()) {
    std::cerr << kUsage;
    return fail(error);
  }

  const k3::AppInfo info = k3::AppInfo::builtIn();
  k3::ConsoleMessageBoxes messages;
  const k3::FormulaNameDispatch dispatch;
  k3::PlanManager plans(dispatch);
  k3::buildPlans(plans, messages, info.plannerConfiguration, info.formulaList, true);

  const std::string plannerList = k3::gbkToUtf8(info.plannerNames);
  // If the list has no space, `find` returns npos and `substr` takes the whole list as the first
  // planner.
  const std::string firstPlanner = plannerList.substr(0, plannerList.find(' '));
  // Names are checked before the draws are read, so a bad name fails without consuming standard
  // input.
  if (!options.planner.empty() && !isKnownPlanner(plannerList, options.planner))
    return fail("unknown planner '" + k3::lineExcerpt(options.planner) + "'; the planners are: " + plannerList);

  // `chosen` holds GBK names in the order given, with duplicates kept. A `findFormula` result of 0
  // means no plan has that formula.
  std::vector<std::string> chosen;
  for (const std::string& formula : options.formulas) {
    chosen.push_back(k3::utf8ToGbk(formula));
    if (plans.findFormula(chosen.back()) == 0) {
      return fail("no plan has the formula '" + k3::lineExcerpt(formula) +
                  "'; the formulas are: " + knownFormulas(plans));
    }
  }
  // With no --formula, every slot's formula is shown in slot order.
  if (options.formulas.empty()) {
    for (int i = 1; i <= plans.getSlotCount(); ++i) chosen.push_back(plans.formulaNameAt(i));
  }

  std::string text;
  if (!k3::readWholeInput(options.drawsFile, text))
    return fail("cannot read the draws file '" + options.drawsFile + "'");
  const k3::DrawLinesResult draws = k3::parseDrawLines(text);
  // A non-empty `error` means the draw lines were rejected; the message is prefixed with the file
  // name, which is "-" for standard input.
  if (!draws.error.empty()) return fail(options.drawsFile + ": " + draws.error);

  plans.setPlanner(k3::utf8ToGbk(options.planner.empty() ? firstPlanner : options.planner));
  k3::applyPlanLength(plans, options.periods, draws.history);

  // `planBoxText` gives GBK text, which is converted to UTF-8 and written as raw bytes. Exit
  // status 1, distinct from 2, reports a failed flush such as a write to a closed pipe.
  const std::string output = k3::gbkToUtf8(k3::planBoxText(plans, chosen));
  std::fwrite(output.data(), 1, output.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
