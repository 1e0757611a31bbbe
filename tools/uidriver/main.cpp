// uidriver <command> [arguments]: reads and operates the windows of other programs for the
// end-to-end tests.  Output is UTF-8; exit code 0 on success, 1 when a window or control is
// not found or an awaited state does not come, 2 on a usage error.
#include <windows.h>

#include <vector>

#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ControlAddress.h"

namespace uidriver {
namespace {

// The address options plus --codes, which only type accepts; the list is copied so the other
// commands keep kAddressOptions without it.
std::vector<std::wstring> withCodes() {
  std::vector<std::wstring> options = kAddressOptions;
  options.push_back(L"--codes");
  return options;
}

const std::vector<Command>& commands() {
  // Built once, on the first call. Each entry holds the name, the usage text, the options that
  // take a value, the flags that take none, and the handler. run takes the first entry whose name
  // equals the first word.
  static const std::vector<Command> table = {
      {L"wait-window",
       "<caption> [--timeout-ms N] [--include-hidden]",
       {L"--timeout-ms"},
       {L"--include-hidden"},
       &runWaitWindow},
      {L"close", "<caption> [--timeout-ms N]", {L"--timeout-ms"}, {}, &runClose},
      {L"list", "[--include-hidden]", {}, {L"--include-hidden"}, &runList},
      {L"controls", "<window> [--design D] [--timeout S]", {L"--design", L"--timeout"}, {}, &runControls},
      {L"places", "<window> [--design D] [--timeout S]", {L"--design", L"--timeout"}, {}, &runPlaces},
      {L"text", "<window> <name> | <window> --caption <text> [--in <canvas>]", kAddressOptions, {}, &runText},
      {L"wait-text",
       "<window> <name> <text> [--timeout S] [--contains]",
       kAddressOptions,
       {L"--contains"},
       &runWaitText},
      {L"click", "<window> <name> | <window> --caption <text> [--in <canvas>]", kAddressOptions, {}, &runClick},
      {L"checked", "<window> <name> | <window> --caption <text> [--in <canvas>]", kAddressOptions, {}, &runChecked},
      {L"rows", "<window> <name> [--states]", kAddressOptions, {L"--states"}, &runRows},
      {L"tick", "<window> <name> <row> [--off]", kAddressOptions, {L"--off"}, &runTick},
      {L"select-row", "<window> <name> <row>", kAddressOptions, {}, &runSelectRow},
      {L"select-combo", "<window> <name> <index>", kAddressOptions, {}, &runSelectCombo},
      {L"type",
       "<window> <name> <text> | <window> <name> --codes N,N... [--select-all]",
       withCodes(),
       {L"--select-all"},
       &runType},
      {L"set-text", "<window> <name> <text>", kAddressOptions, {}, &runSetText},
      {L"wheel",
       "<window> <name> <steps> | <window> --caption <text> [--in <canvas>] <steps>",
       kAddressOptions,
       {},
       &runWheel},
      {L"balloon", "<window> [--timeout S]", {L"--design", L"--timeout"}, {}, &runBalloon},
      {L"message-box",
       "[--caption <text>] [--of <window>] [--press ok|cancel|yes|no|retry] [--timeout S]",
       {L"--caption", L"--of", L"--press", L"--timeout"},
       {},
       &runMessageBox},
      {L"clipboard", "[--set <text>]", {L"--set"}, {}, &runClipboard},
      {L"rect", "<window> | <window> <name> | <window> --caption <text> [--in <canvas>]", kAddressOptions, {},
       &runRect},
      {L"probe",
       "<caption> --seconds N [--limit-ms M] [--include-hidden]",
       {L"--seconds", L"--limit-ms"},
       {L"--include-hidden"},
       &runProbe},
  };
  return table;
}

void printUsage() {
  printError("usage:");
  // Usage goes to the error output, one line per command in table order.
  for (const Command& command : commands()) printError("  uidriver " + toUtf8(command.name) + ' ' + command.usage);
}

// `words` holds the arguments after the program name; the first one selects the command.
int run(const std::vector<std::wstring>& words) {
  if (words.empty()) {
    printUsage();
    return kUsage;
  }
  for (const Command& command : commands()) {
    if (words[0] != command.name) continue;
    std::string error;
    // Only this command's options and flags are accepted; when parsing fails, the handler is not
    // called and the outcome is a usage error.
    const auto arguments = Arguments::parse({words.begin() + 1, words.end()}, command.options, command.flags, error);
    const int code = arguments ? command.run(*arguments) : kUsage;
    // A handler may return kUsage itself, for instance for a wrong count of words; then only the
    // usage line follows, since `error` is printed only when it holds text.
    if (code == kUsage) {
      if (!error.empty()) printError(error);
      printError("usage: uidriver " + toUtf8(command.name) + ' ' + command.usage);
    }
    return code;
  }
  // A misspelt command, e.g. "clik", prints this line and then every command's usage, with the
  // usage exit code.
  printError("unknown command " + toUtf8(words[0]));
  printUsage();
  return kUsage;
}

}  // namespace
}  // namespace uidriver

// wmain gets the arguments as UTF-16, so captions in any script reach the commands unchanged;
// argv[0] is skipped.
int wmain(int argc, wchar_t** argv) {
  // Done before any command prints.
  uidriver::useBinaryOutput();
  return uidriver::run(std::vector<std::wstring>(argv + 1, argv + argc));
}
