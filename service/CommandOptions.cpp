/*
 * Turns each command's option table into both a parser and its usage text. parseCommandArgs reads
 * the arguments once. It matches each `--name` against the command's OptionDefinition list and
 * stores the value through the member pointer that the option carries, so the field's type decides
 * whether the option is a flag, a text or a list. commandUsage and commandList both lay out names
 * and help in fixed columns through one shared helper. numberIn checks a text value only after
 * parsing has finished.
 */
#include "service/CommandOptions.h"

#include <ostream>
#include <type_traits>

namespace k3::drawd {
namespace {

constexpr std::size_t kOptionColumn = 25;   // help text starts after two spaces and this
constexpr std::size_t kCommandColumn = 27;  // summaries likewise

// A flag is exactly an option whose target is a bool member, so the other two kinds always need a
// value.
bool takesValue(const OptionDefinition& option) { return !std::holds_alternative<bool CommandArgs::*>(option.sets); }

void set(CommandArgs& args, const OptionTarget& target, const std::string& value) {
  // Dispatches on the type of the member pointer's field. A bool is set true, an optional text is
  // overwritten so that the last one given wins, and a list gets each value appended, so `--listen
  // a --listen b` gives two entries.
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(args.*member)>;
        if constexpr (std::is_same_v<Field, bool>) {
          args.*member = true;
        } else if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
          args.*member = value;
        } else {
          (args.*member).push_back(value);
        }
      },
      target);
}

// "  NAME      HELP", the help's further lines under its first; a name too long for the
// column gets a line of its own.
std::string columns(const std::string& name, std::size_t width, const std::string& help) {
  const std::string indent(2 + width, ' ');
  std::string text = "  " + name;
  // A name as wide as the column or wider leaves no gap, so the help starts on the next line at
  // the indent.
  if (name.size() < width) {
    text += std::string(width - name.size(), ' ');
  } else {
    text += "\n" + indent;
  }
  for (const char c : help) {
    text += c;
    // Each later help line is indented to the same column as the first.
    if (c == '\n') text += indent;
  }
  return text + "\n";
}

std::string optionText(const OptionDefinition& option) {
  return option.valueName.empty() ? option.name : option.name + " " + option.valueName;
}

}  // namespace

std::optional<CommandArgs> parseCommandArgs(const CommandDefinition& command, const std::vector<std::string>& args,
                                            std::size_t from, std::ostream& err) {
  CommandArgs parsed;
  for (std::size_t i = from; i < args.size(); ++i) {
    std::string arg = args[i];
    // The help flag is recorded and parsing goes on, so a bad option after --help still fails the
    // parse.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // Anything that does not start with "--", including "-" and "-x", is an operand.
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      parsed.operands.push_back(arg);
      continue;
    }
    std::optional<std::string> value;
    // `--db=x.db` splits into the name `--db` and the value `x.db`. An empty value after '=' still
    // counts as given.
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const OptionDefinition* option = nullptr;
    // The loop does not stop at the first match, so if two definitions share a name the last one
    // is used.
    for (const OptionDefinition& known : command.options) {
      if (known.name == arg) option = &known;
    }
    if (!option) {
      err << "k3drawd " << command.name << ": unknown option " << arg << "\n";
      return std::nullopt;
    }
    // A valued option without '=' takes the next argument as its value, even one that starts with
    // "--".
    if (takesValue(*option) && !value) {
      if (i + 1 >= args.size()) {
        err << "k3drawd " << command.name << ": " << arg << " needs a value\n";
        return std::nullopt;
      }
      value = args[++i];
    }
    // This can only be reached through an '=' value, because a flag never takes the next argument.
    if (!takesValue(*option) && value) {
      err << "k3drawd " << command.name << ": " << arg << " takes no value\n";
      return std::nullopt;
    }
    set(parsed, option->sets, value.value_or(""));
  }
  return parsed;
}

std::string commandUsage(const CommandDefinition& command) {
  std::string text = "Usage: k3drawd " + command.name;
  if (!command.operands.empty()) text += " " + command.operands;
  if (command.shown == OptionsShown::kListed) {
    text += " [OPTIONS]\n" + command.description + "\n";
    for (const OptionDefinition& option : command.options)
      text += columns(optionText(option), kOptionColumn, option.help);
    return text;
  }
  for (const OptionDefinition& option : command.options) text += " [" + optionText(option) + "]";
  return text + "\n" + command.description;
}

std::string commandList(const std::vector<CommandDefinition>& commands) {
  std::string text;
  for (const CommandDefinition& command : commands) {
    const std::string synopsis = command.operands.empty() ? command.name : command.name + " " + command.operands;
    text += columns(synopsis, kCommandColumn, command.summary);
  }
  return text;
}

std::optional<long long> numberIn(const std::string& text, long long low, long long high) {
  // Only digits are accepted, so signs and spaces are refused. At most 18 digits keeps std::stoll
  // in range, since any 18-digit number fits in a long long.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long long value = std::stoll(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace k3::drawd
