/*
 * Checks the command-line layer against its own option table: each command's usage text, how
 * options are parsed and refused, how the usage columns are laid out, and the bounded number
 * parser. The helper run drives runCommandLine with captured output and error streams. The helper
 * holds reads whichever CommandArgs field an OptionDefinition's member pointer names. Because of
 * this, the loops over drawdCommands need no knowledge of individual options and cover new table
 * entries as soon as they are added.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "service/CommandLine.h"
#include "service/CommandOptions.h"

namespace k3::drawd {
namespace {

// The exit code together with everything written to the output and error streams.
struct Outcome {
  int code;
  std::string out, err;
};

// Runs the whole command line as the program would, with a callback that does nothing, and
// captures both streams.
Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = runCommandLine(args, out, err, [] {});
  return {code, out.str(), err.str()};
}

// Options whose member pointer targets a bool field are flags; every other kind of field takes a
// value.
bool takesValue(const OptionDefinition& option) { return !std::holds_alternative<bool CommandArgs::*>(option.sets); }

// Whether `args` holds `value` in the field the option sets.
bool holds(const CommandArgs& args, const OptionDefinition& option, const std::string& value) {
  // Dispatches on the kind of field: a bool is checked for being set, an optional string for
  // equality, and a list for its last entry, because repeated list options append.
  return std::visit(
      [&](auto member) {
        const auto& field = args.*member;
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>) {
          return field;
        } else if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
          return field == value;
        } else {
          return !field.empty() && field.back() == value;
        }
      },
      option.sets);
}

// For each command in the table, this checks that it appears in the program's usage and that its
// own --help matches commandUsage. For each option, it checks that the option is shown, parses
// into its own field, and is accepted before --help.
TEST(CommandOptions, EveryOptionOfTheTableIsInTheUsageAndParsed) {
  const std::string programUsage = run({"--help"}).out;
  for (const CommandDefinition& command : drawdCommands()) {
    SCOPED_TRACE(command.name);
    // The name is searched for at the start of an indented line, followed by a space, so a name
    // that is only a substring of another command does not count.
    EXPECT_NE(programUsage.find("\n  " + command.name + " "), std::string::npos);
    const Outcome help = run({command.name, "--help"});
    ASSERT_EQ(help.code, 0);
    EXPECT_EQ(help.out, commandUsage(command));
    for (const OptionDefinition& option : command.options) {
      SCOPED_TRACE(option.name);
      // A value-taking option must name its value in the usage and a flag must not, so the two
      // columns stay consistent with the member pointer's type.
      EXPECT_EQ(takesValue(option), !option.valueName.empty());
      // For example, a value option named --db with value name PATH must appear as "--db PATH".
      const std::string shown = takesValue(option) ? option.name + " " + option.valueName : option.name;
      EXPECT_NE(help.out.find(shown), std::string::npos) << help.out;
      if (command.shown == OptionsShown::kListed) {
        std::istringstream lines(option.help);
        // Multi-line help is checked line by line, since the usage indents continuation lines and
        // the raw text with its newlines would not be found.
        for (std::string line; std::getline(lines, line);) EXPECT_NE(help.out.find(line), std::string::npos);
      }
      // Each option sets a field of its own, in both spellings of a value.
      for (const auto& args : takesValue(option)
                                  ? std::vector<std::vector<std::string>>{{option.name, "v1"}, {option.name + "=v1"}}
                                  : std::vector<std::vector<std::string>>{{option.name}}) {
        std::ostringstream err;
        const auto parsed = parseCommandArgs(command, args, 0, err);
        ASSERT_TRUE(parsed) << err.str();
        EXPECT_TRUE(holds(*parsed, option, "v1"));
        for (const OptionDefinition& other : command.options) {
          if (other.name != option.name) {
            // No two options may share a field, otherwise one option could silently overwrite
            // another.
            EXPECT_FALSE(other.sets == option.sets) << other.name;
            EXPECT_FALSE(holds(*parsed, other, "v1")) << other.name;
          }
        }
      }
      // The program takes it too: with --help it only shows the usage.
      std::vector<std::string> args{command.name, option.name};
      // Any value works here; it only has to be consumed, so that --help is the next argument.
      if (takesValue(option)) args.push_back("1");
      args.push_back("--help");
      EXPECT_EQ(run(args).out, help.out);
    }
  }
}

// A refused argument exits with code 2, writes nothing to standard output, and ends its message
// with a pointer to the command's --help.
TEST(CommandOptions, UnknownMissingAndUnwantedValuesAreRefusedWithTheWayToTheUsage) {
  for (const CommandDefinition& command : drawdCommands()) {
    SCOPED_TRACE(command.name);
    const std::string toUsage = "Run 'k3drawd " + command.name + " --help' for the options.\n";
    // The unknown option comes before --help, so the error wins; parsing stops at the first bad
    // argument rather than showing the usage.
    const Outcome unknown = run({command.name, "--no-such-option", "--help"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "k3drawd " + command.name + ": unknown option --no-such-option\n" + toUsage);
    for (const OptionDefinition& option : command.options) {
      const Outcome wrong =
          takesValue(option) ? run({command.name, option.name}) : run({command.name, option.name + "=1"});
      EXPECT_EQ(wrong.code, 2) << option.name;
      EXPECT_EQ(wrong.err, "k3drawd " + command.name + ": " + option.name +
                               (takesValue(option) ? " needs a value\n" : " takes no value\n") + toUsage);
    }
  }
}

TEST(CommandOptions, RepeatedOptionsKeepEveryListValueAndTheLastOtherValue) {
  // Relies on the first command in the table being the one that has --listen, --db and
  // --no-simulate.
  const CommandDefinition& serve = drawdCommands().front();
  std::ostringstream err;
  const auto parsed = parseCommandArgs(
      serve, {"--listen", "a:1", "op", "--listen=b:2", "--db", "x.db", "--db=", "--no-simulate", "--no-simulate"}, 0,
      err);
  ASSERT_TRUE(parsed) << err.str();
  // List options accumulate across both spellings, while the operand "op" in between is collected
  // separately and does not end option parsing.
  EXPECT_EQ(parsed->listen, (std::vector<std::string>{"a:1", "b:2"}));
  EXPECT_EQ(parsed->db, "");  // given empty is not the same as not given
  EXPECT_TRUE(parsed->noSimulate);
  EXPECT_EQ(parsed->operands, std::vector<std::string>{"op"});
  EXPECT_FALSE(parsed->help);
  EXPECT_FALSE(parsed->seed);
}

// Help text starts at a fixed column. A name that fills the column entirely gets its help on the
// next line, and continuation lines are indented to the same column.
TEST(CommandOptions, UsageColumnsLongNamesAndHelpLines) {
  const CommandDefinition listed{"demo",
                                 "FILE",
                                 "show a demo",
                                 "Shows a demo.\n",
                                 OptionsShown::kListed,
                                 {{"--db", "PATH", &CommandArgs::db, "one line"},
                                  {"--no-simulate", "", &CommandArgs::noSimulate, "first line\nsecond line"},
                                  {"--a-name-of-twenty-five-c", "", &CommandArgs::allowFuture, "own line"}},
                                 nullptr};
  EXPECT_EQ(commandUsage(listed),
            "Usage: k3drawd demo FILE [OPTIONS]\n"
            "Shows a demo.\n"
            "\n"
            "  --db PATH                one line\n"
            "  --no-simulate            first line\n"
            "                           second line\n"
            "  --a-name-of-twenty-five-c\n"
            "                           own line\n");
  CommandDefinition inLine = listed;
  inLine.shown = OptionsShown::kInUsageLine;
  // In the in-usage-line mode every option is listed in brackets in the usage line, and no option
  // table follows.
  EXPECT_EQ(commandUsage(inLine),
            "Usage: k3drawd demo FILE [--db PATH] [--no-simulate] [--a-name-of-twenty-five-c]\nShows a demo.\n");
  CommandDefinition bare = listed;
  bare.name = "bare";
  bare.operands = "";
  // The command list puts the one-line help at the same column whether or not the command has
  // operands.
  EXPECT_EQ(commandList({listed, bare}),
            "  demo FILE                  show a demo\n"
            "  bare                       show a demo\n");
}

TEST(CommandOptions, NumbersInARange) {
  struct Case {
    const char* text;
    std::optional<long long> expected;
  } cases[] = {{"0", 0},
               {"7", 7},
               {"007", 7},
               {"64", 64},
               {"65", std::nullopt},
               {"", std::nullopt},
               {"-1", std::nullopt},
               {"+1", std::nullopt},
               {"1.5", std::nullopt},
               {"1 ", std::nullopt},
               {"9999999999999999999", std::nullopt}};
  // Bounds are inclusive (0 and 64 pass, 65 fails). Leading zeros are accepted, but any sign,
  // fraction, surrounding space, empty text or value beyond the range of long long is refused.
  for (const auto& c : cases) EXPECT_EQ(numberIn(c.text, 0, 64), c.expected) << c.text;
}

}  // namespace
}  // namespace k3::drawd
