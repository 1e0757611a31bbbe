/*
 * Implements the k3drawd command line: a table built once holds, for each command, its operands,
 * help texts, options and handler, and runCommandLine picks the command from the first argument,
 * parses the rest against that entry and calls the handler with the output streams. The handlers
 * check their operands before they open the store, so a usage error exits with 2 without touching
 * the database, while a failure to read, open or write gives 1. import and add refuse draws whose
 * time lies more than five minutes ahead unless --allow-future is given; export only reads.
 */
#include "service/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "service/draws/BeijingTime.h"
#include "service/store/DrawCsv.h"
#include "service/DrawServer.h"
#include "service/store/DrawStore.h"
#include "service/draws/IssueSchedule.h"
#include "service/ServeConfig.h"
#include "service/ServiceLog.h"
#include "service/UnixClock.h"

namespace k3::drawd {
namespace {

constexpr const char* kUsageHead =
    "Usage: k3drawd [COMMAND] [OPTIONS]\n"
    "Draw data service for the Kuai-3 plan tool (Jiangsu Kuai-3: 82 draws a day, 08:40-22:10 Beijing time).\n"
    "\n"
    "Commands:\n";
constexpr const char* kUsageTail =
    "\n"
    "Run 'k3drawd COMMAND --help' for the options of a command.\n";
// Run when no arguments are given or the first one is an option, e.g. "k3drawd --db x.db".
constexpr const char* kDefaultCommand = "serve";

// The command list between head and tail comes from the table, so the help lists exactly the
// commands that runCommandLine accepts.
std::string programUsage() { return kUsageHead + commandList(drawdCommands()) + kUsageTail; }

// Linear search by exact name; null for a name that is not in the table.
const CommandDefinition* findCommand(const std::string& name) {
  const auto& commands = drawdCommands();
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const CommandDefinition& command) { return command.name == name; });
  return found == commands.end() ? nullptr : &*found;
}

// The usage of one of our own commands, which are all in the table.
std::string usageOf(const std::string& name) { return commandUsage(*findCommand(name)); }

// Without --db the default database is opened; a failure is printed with the program's prefix and
// yields null.
std::unique_ptr<DrawStore> openStore(const CommandArgs& args, std::ostream& err) {
  std::string error;
  auto store = DrawStore::open(args.db.value_or(kDefaultDatabase), error);
  if (!store) err << "k3drawd: " << error << "\n";
  return store;
}

// A result is recorded once it is drawn: one dated later is a typing mistake (20261215 for
// 20261214, 20621211 for 20261211), and stored it would be the newest draw served to every
// client until its time came.  A few minutes cover a clock that runs a little behind.
constexpr std::int64_t kFutureMarginSeconds = 5 * 60;

// With the draw at time T: now at T - 240 s gives T > T + 60, false, so it is taken; now at T -
// 400 s gives T > T - 100, so it is refused.
bool notDueYet(std::int64_t drawUnix, std::int64_t nowUnix) { return drawUnix > nowUnix + kFutureMarginSeconds; }

std::string nowText(std::int64_t nowUnix) {
  return "now " + formatDateTime(beijingFromUnix(nowUnix)) + " Beijing time";
}

// Checks, then builds, then runs: a usage error is 2, a server that cannot start 1.
int serveCommand(const CommandArgs& args, std::ostream&, std::ostream& err,
                 const std::function<void()>& waitForShutdown) {
  // An empty config means the arguments were refused: exit 2 before anything is built.
  const auto config = validateServeArgs(args, err);
  if (!config) return 2;
  ServiceLog log(err);
  const auto server = DrawServer::build(*config, log, err);
  if (!server) return 1;
  // The server's own run result becomes the command's result.
  return server->run(waitForShutdown, err);
}

int importCommand(const CommandArgs& args, std::ostream& out, std::ostream& err, const std::function<void()>&) {
  if (args.operands.size() != 1) {
    err << "k3drawd import: expected one FILE\n" << usageOf("import");
    return 2;
  }
  const std::string& path = args.operands.front();
  // Binary mode passes the file's bytes to the parser unchanged.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    err << "k3drawd import: cannot read " << path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const DrawCsvImport parsedCsv = parseDrawCsv(text.str());
  // All rows are parsed before anything is stored, so one bad row stops the whole import.
  if (!parsedCsv.errors.empty()) {
    constexpr std::size_t kShown = 20;
    // At most 20 errors are listed: with 23, twenty lines, then "... and 3 more".
    for (std::size_t i = 0; i < std::min(kShown, parsedCsv.errors.size()); ++i) {
      err << path << ": " << parsedCsv.errors[i] << "\n";
    }
    if (parsedCsv.errors.size() > kShown) err << "... and " << parsedCsv.errors.size() - kShown << " more\n";
    err << "k3drawd import: nothing imported (" << parsedCsv.errors.size() << " bad rows)\n";
    return 1;
  }
  if (parsedCsv.draws.empty()) {
    err << "k3drawd import: " << path << " holds no draws\n";
    return 1;
  }
  // The clock is read once, before the loop, for every row.
  if (!args.allowFuture) {
    const std::int64_t now = unixNow();
    std::vector<std::string> ahead;
    for (const Draw& draw : parsedCsv.draws) {
      // A row is refused when either its issue's slot in the timetable or its own draw_time is not
      // due; a row whose prefix or time cannot be read is judged by the other alone.
      const auto slot = slotOf(draw.prefix, draw.issue);
      const auto time = parseDateTime(draw.drawTime);
      if ((slot && notDueYet(drawTimeOf(*slot), now)) || (time && notDueYet(unixFromBeijing(*time), now))) {
        ahead.push_back(draw.prefix + "-" + draw.issueText() + " " + draw.drawTime);
      }
    }
    if (!ahead.empty()) {
      constexpr std::size_t kShown = 5;
      err << "k3drawd import: nothing imported: " << ahead.size() << (ahead.size() == 1 ? " draw is" : " draws are")
          << " not due yet (" << nowText(now) << "):";
      // The first five refused rows, comma-separated, then ", ..." when there are more.
      for (std::size_t i = 0; i < std::min(kShown, ahead.size()); ++i) err << (i ? ", " : " ") << ahead[i];
      if (ahead.size() > kShown) err << ", ...";
      err << "\nCheck the dates; to import the history of an accelerated demo run, add --allow-future.\n";
      return 1;
    }
  }
  auto store = openStore(args, err);
  if (!store) return 1;
  // Imported draws are stored as imported, unlike add's official ones.
  if (!store->putAll(parsedCsv.draws, DrawSource::kImported)) {
    err << "k3drawd import: nothing imported: " << store->lastError() << "\n";
    return 1;
  }
  out << "imported " << parsedCsv.draws.size() << " draws\n";
  return 0;
}

int addCommand(const CommandArgs& args, std::ostream& out, std::ostream& err, const std::function<void()>&) {
  // Operands are checked in order, each with its own message and exit 2; the store is opened only
  // when all pass.
  if (args.operands.size() != 3) {
    err << "k3drawd add: expected PREFIX ISSUE NUMBERS\n" << usageOf("add");
    return 2;
  }
  const auto date = parseDatePrefix(args.operands[0]);
  if (!date) {
    err << "k3drawd add: PREFIX must be a date YYYYMMDD, got '" << args.operands[0] << "'\n";
    return 2;
  }
  const auto issue = numberIn(args.operands[1], 1, kIssuesPerDay);
  // numberIn bounds the value to 1..82; the length check also refuses forms such as "0041" whose
  // value is in range.
  if (!issue || args.operands[1].size() > 3) {
    err << "k3drawd add: ISSUE must be 001..082, got '" << args.operands[1] << "'\n";
    return 2;
  }
  Draw draw;
  if (!parseNumbers(args.operands[2], draw.dice)) {
    err << "k3drawd add: NUMBERS must be three dice 1..6 such as 2,5,6, got '" << args.operands[2] << "'\n";
    return 2;
  }
  // Only day and issue come from the user; the prefix text and draw time are derived from the
  // timetable slot.
  const IssueSlot slot{*date, static_cast<int>(*issue)};
  draw.prefix = prefixOf(slot);
  draw.issue = slot.issue;
  draw.drawTime = drawTimeTextOf(slot);
  // now is read once and serves both the check and the message.
  if (const std::int64_t now = unixNow(); !args.allowFuture && notDueYet(drawTimeOf(slot), now)) {
    err << "k3drawd add: " << draw.prefix << "-" << draw.issueText() << " (" << draw.drawTime << ") is not due yet ("
        << nowText(now) << "): check PREFIX and ISSUE; to record it all the same, add --allow-future\n";
    return 1;
  }
  auto store = openStore(args, err);
  if (!store) return 1;
  // Looked up before the write so the message can say whether a draw was replaced and show the old
  // dice when they differ.
  const auto previous = store->find(draw.prefix, draw.issue);
  if (!store->put(draw, DrawSource::kOfficial)) {
    err << "k3drawd add: " << store->lastError() << "\n";
    return 1;
  }
  out << (previous ? "replaced " : "added ") << draw.prefix << "-" << draw.issueText() << " " << draw.drawTime << " "
      << draw.numbersText() << " (sum " << draw.sum() << ")";
  if (previous && previous->dice != draw.dice) out << ", was " << previous->numbersText();
  out << "\n";
  return 0;
}

int removeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err, const std::function<void()>&) {
  if (args.operands.size() != 2) {
    err << "k3drawd remove: expected PREFIX ISSUE\n" << usageOf("remove");
    return 2;
  }
  const std::string& prefix = args.operands[0];
  const auto issue = numberIn(args.operands[1], 1, kIssuesPerDay);
  if (!issue || args.operands[1].size() > 3) {
    err << "k3drawd remove: ISSUE must be 001..082, got '" << args.operands[1] << "'\n";
    return 2;
  }
  if (!parseDatePrefix(prefix)) {
    err << "k3drawd remove: PREFIX must be a date YYYYMMDD, got '" << prefix << "'\n";
    return 2;
  }
  const std::string database = args.db.value_or(kDefaultDatabase);
  std::error_code ec;
  // Only a file path is checked for existence; a PostgreSQL URI goes to open unchecked. The
  // error_code overload keeps a filesystem failure from throwing and lets it count as missing.
  if (!DrawStore::isPostgresUri(database) && !std::filesystem::exists(database, ec)) {
    err << "k3drawd remove: no database " << database << "\n";
    return 1;
  }
  auto store = openStore(args, err);
  if (!store) return 1;
  const auto draw = store->find(prefix, static_cast<int>(*issue));
  // find gives nothing both for a missing draw and for a failed query; lastError tells them apart.
  if (!draw && !store->lastError().empty()) {
    err << "k3drawd remove: " << store->lastError() << "\n";
    return 1;
  }
  if (!draw) {
    err << "k3drawd remove: no draw " << prefix << "-" << issueText(static_cast<int>(*issue)) << " in "
        << DrawStore::displayName(database) << "\n";
    return 1;
  }
  // The draw is printed before removal, so the output names it even when the removal then fails.
  out << "removing " << draw->prefix << "-" << draw->issueText() << " " << draw->drawTime << " " << draw->numbersText()
      << " (sum " << draw->sum() << ")\n";
  if (!store->remove(draw->prefix, draw->issue)) {
    err << "k3drawd remove: " << store->lastError() << "\n";
    return 1;
  }
  out << "removed; the newest stored draw is now ";
  // newest(1) yields the one newest stored draw, or nothing when the store is empty.
  const auto newest = store->newest(1);
  if (newest.empty()) {
    out << "none\n";
  } else {
    out << newest.front().prefix << "-" << newest.front().issueText() << " " << newest.front().drawTime << "\n";
  }
  return 0;
}

int exportCommand(const CommandArgs& args, std::ostream& out, std::ostream& err, const std::function<void()>&) {
  if (!args.operands.empty()) {
    err << "k3drawd export: unexpected argument " << args.operands.front() << "\n";
    return 2;
  }
  std::string error;
  // Opened read-only, so a write-protected file or a backup copy can be exported.
  auto store = DrawStore::openReadOnly(args.db.value_or(kDefaultDatabase), error);
  if (!store) {
    err << "k3drawd export: " << error << "\n";
    return 1;
  }
  const std::vector<Draw> draws = store->all();
  // A failure of all() is detected through lastError, checked before any CSV is written.
  if (!store->lastError().empty()) {
    err << "k3drawd export: " << store->lastError() << "\n";
    return 1;
  }
  out << formatDrawCsv(draws);
  // Exit 1 when writing the CSV to out failed.
  return out.good() ? 0 : 1;
}

// The defaults in the help are the ones the checks apply.
std::vector<CommandDefinition> makeCommands() {
  // Default-constructed, these give the values shown in the help, the same defaults the checks
  // use.
  const ServiceSettings settings;
  const ServerLimits limits;
  // Shared by the entries below that take --db or --allow-future.
  const OptionDefinition db{"--db", "PATH|URI", &CommandArgs::db,
                            "SQLite database file (default " + std::string(kDefaultDatabase) +
                                "), or a PostgreSQL database:\n"
                                "postgresql://USER@HOST:PORT/DBNAME (the PG* environment variables\n"
                                "fill in what it leaves out)"};
  const OptionDefinition allowFuture{"--allow-future", "", &CommandArgs::allowFuture,
                                     "take draws whose time has not come yet"};
  return {
      {"serve",
       "",
       "run the service (the default)",
       "Serves draws over HTTP; by default it simulates the daily timetable.\n",
       OptionsShown::kListed,
       {
           {"--listen", "HOST:PORT", &CommandArgs::listen,
            "address to listen on; repeatable (default " + std::string(kDefaultListen) + ")"},
           db,
           {"--seed", "N", &CommandArgs::seed, "reproducible dice instead of the system's random source"},
           {"--draw-every", "SECONDS", &CommandArgs::drawEvery,
            "accelerated mode: one draw every SECONDS, starting now"},
           {"--no-simulate", "", &CommandArgs::noSimulate,
            "serve only the stored draws (from import, add and a simulating\n"
            "server on the same database); only one server may simulate"},
           {"--key-secret-file", "FILE", &CommandArgs::keySecretFile,
            "secret behind the call keys, made (mode 0600) when missing; servers\n"
            "behind one load balancer share it (default: a new secret per run)"},
           {"--max-connections-per-address", "N", &CommandArgs::maxConnectionsPerAddress,
            "connections one client address may hold (default " + std::to_string(limits.maxConnectionsPerAddress) +
                ")"},
           {"--trusted-proxy", "ADDRESS[/PREFIX]", &CommandArgs::trustedProxies,
            "reverse proxies whose X-Real-IP (else X-Forwarded-For) names the\n"
            "client: turns, call keys, the per-address cap and the logs go by\n"
            "the address it names; repeatable (default: none)"},
           {"--announce-version", "V", &CommandArgs::announceVersion,
            "newest program version in the init reply (default " + settings.announcedVersion + ")"},
           {"--release", "FILE", &CommandArgs::release,
            "the program file offered as the update download, with the publisher's\n"
            "signature FILE.sig beside it made for version V (k3sign sign)"},
           {"--appid", "ID", &CommandArgs::appId,
            "application id that requests must carry (default " + settings.appId + ")"},
           {"--threads", "N", &CommandArgs::threads, "worker threads (default: the number of CPUs, at most 8)"},
       },
       serveCommand},
      {"import",
       "FILE",
       "add the draws of a CSV file to the database",
       "Adds the draws of a CSV file with the header line\n"
       "  prefix,issue,draw_time,dice1,dice2,dice3\n"
       "for example\n"
       "  20261211,041,2026-12-11 15:20:00,2,5,6\n"
       "Every row is checked first; when any row is wrong nothing is imported.  Imported draws\n"
       "replace stored ones of the same issue.  'export' writes this format.\n"
       "A draw whose time in the timetable has not come yet (Beijing time, a few minutes'\n"
       "margin) is refused as a mistake, and nothing is imported; --allow-future takes it (the\n"
       "history of an accelerated demo run runs ahead of the calendar).\n",
       OptionsShown::kInUsageLine,
       {db, allowFuture},
       importCommand},
      {"add",
       "PREFIX ISSUE NUMBERS",
       "record an official result, e.g. add 20261211 041 2,5,6",
       "Records an official result, replacing a simulated one of the same issue, e.g.\n"
       "  k3drawd add 20261211 041 2,5,6\n"
       "PREFIX is the draw day YYYYMMDD, ISSUE 001..082, NUMBERS three dice 1..6; the draw\n"
       "time is the issue's time in the timetable.  A running server picks it up within a second.\n"
       "A draw whose time has not come yet (Beijing time, a few minutes' margin) is refused as a\n"
       "mistake, such as tomorrow's date for today's; --allow-future records it all the same.\n",
       OptionsShown::kInUsageLine,
       {db, allowFuture},
       addCommand},
      {"remove",
       "PREFIX ISSUE",
       "delete one stored draw, e.g. one added by mistake",
       "Deletes one stored draw, e.g. one added under a wrong date, and shows it as it goes:\n"
       "  k3drawd remove 20621211 041\n"
       "A running server picks the change up within a second.  A simulating server does not make\n"
       "the draw again while it runs, but its start fills in yesterday's and today's draws.\n",
       OptionsShown::kInUsageLine,
       {db},
       removeCommand},
      {"export",
       "",
       "print the stored draws as CSV, oldest first",
       "Prints the stored draws as CSV, oldest first, in the format that 'import' reads.  The\n"
       "database is only read: a read-only file or a backup copy serves, with its write-ahead\n"
       "log (DATABASE-wal) when it has one; a log that cannot be read is an error, not left out.\n",
       OptionsShown::kInUsageLine,
       {db},
       exportCommand},
  };
}

}  // namespace

const std::vector<CommandDefinition>& drawdCommands() {
  // Built on first use; C++ initialises a function-local static once, also under concurrent first
  // calls.
  static const std::vector<CommandDefinition> commands = makeCommands();
  return commands;
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void()>& waitForShutdown) {
  std::string name = kDefaultCommand;
  std::size_t from = 0;
  // Help is recognised here only as the first argument; after a command name, --help goes to that
  // command's own parse.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out << programUsage();
    return 0;
  }
  // A first argument that does not start with "--" names the command and is skipped in the parse;
  // "-x" is therefore looked up as a command and refused as unknown.
  if (!args.empty() && args[0].substr(0, 2) != "--") {
    name = args[0];
    from = 1;
  }
  const CommandDefinition* command = findCommand(name);
  // An unknown name prints the full usage and exits 2.
  if (!command) {
    err << "k3drawd: unknown command '" << name << "'\n" << programUsage();
    return 2;
  }
  // Parsing starts at index from, so the command's name is not read as an operand.
  const auto parsed = parseCommandArgs(*command, args, from, err);
  if (!parsed) {
    err << "Run 'k3drawd " << name << " --help' for the options.\n";
    return 2;
  }
  // A parsed --help prints the command's usage without running it.
  if (parsed->help) {
    out << commandUsage(*command);
    return 0;
  }
  return command->run(*parsed, out, err, waitForShutdown);
}

}  // namespace k3::drawd
