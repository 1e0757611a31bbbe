#pragma once
// The k3drawd command line as data: each command is a table of its options (name, value kind,
// what it sets, help line), and both the parser and the usage text are made from it, so that
// an option is added in one place.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace k3::drawd {

inline constexpr const char* kDefaultDatabase = "k3drawd.db";

// What the command line said, before any value is checked.  An option not given stays empty.
struct CommandArgs {
  std::vector<std::string> operands;
  bool help = false;
  std::optional<std::string> db;
  std::vector<std::string> listen;
  std::optional<std::string> seed;
  std::optional<std::string> drawEvery;
  bool noSimulate = false;
  std::optional<std::string> keySecretFile;
  std::optional<std::string> maxConnectionsPerAddress;
  std::vector<std::string> trustedProxies;
  std::optional<std::string> announceVersion;
  std::optional<std::string> release;
  std::optional<std::string> appId;
  std::optional<std::string> threads;
  bool allowFuture = false;
};

// What an option sets also gives its value kind: a flag sets a bool, an option with a value
// a text (the last one given counts), a repeatable option a list.
using OptionTarget = std::variant<bool CommandArgs::*, std::optional<std::string> CommandArgs::*,
                                  std::vector<std::string> CommandArgs::*>;

struct OptionDefinition {
  std::string name;       // "--listen"
  std::string valueName;  // "HOST:PORT" in the usage; "" for a flag
  OptionTarget sets;
  std::string help;  // one or more lines, '\n' between them
};

// Where a command's usage shows its options: one per line with its help, or in brackets
// after the usage line when its description tells about them.
enum class OptionsShown { kListed, kInUsageLine };

using CommandRun = int (*)(const CommandArgs& args, std::ostream& out, std::ostream& err,
                           const std::function<void()>& waitForShutdown);

struct CommandDefinition {
  std::string name;      // "import"
  std::string operands;  // "FILE"
  std::string summary;   // its line in the program's command list
  std::string description;
  OptionsShown shown;
  std::vector<OptionDefinition> options;
  CommandRun run;
};

// Reads args[from...] as options and operands of `command`; nullopt with the reason on `err`
// for an unknown option, a missing value or a value given to a flag.
std::optional<CommandArgs> parseCommandArgs(const CommandDefinition& command, const std::vector<std::string>& args,
                                            std::size_t from, std::ostream& err);

// The text of `k3drawd COMMAND --help`.
std::string commandUsage(const CommandDefinition& command);
// One line per command: its name, operands and summary.
std::string commandList(const std::vector<CommandDefinition>& commands);

// A decimal number from `low` to `high`; nullopt for anything else.
std::optional<long long> numberIn(const std::string& text, long long low, long long high);

}  // namespace k3::drawd
