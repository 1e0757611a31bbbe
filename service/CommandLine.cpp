#include "service/CommandLine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "service/BeijingTime.h"
#include "service/DrawCsv.h"
#include "service/DrawFeed.h"
#include "service/DrawService.h"
#include "service/DrawStore.h"
#include "service/FeederLock.h"
#include "service/HttpServer.h"
#include "service/IssueSchedule.h"
#include "service/KeySecretFile.h"

namespace k3::drawd {
namespace {

constexpr const char* kDefaultDb = "k3drawd.db";
constexpr const char* kDefaultListen = "127.0.0.1:19200";

constexpr const char* kUsage =
    "Usage: k3drawd [COMMAND] [OPTIONS]\n"
    "Draw data service for the Kuai-3 plan tool (Jiangsu Kuai-3: 82 draws a day, 08:40-22:10 Beijing time).\n"
    "\n"
    "Commands:\n"
    "  serve                      run the service (the default)\n"
    "  import FILE                add the draws of a CSV file to the database\n"
    "  add PREFIX ISSUE NUMBERS   record an official result, e.g. add 20261211 041 2,5,6\n"
    "  remove PREFIX ISSUE        delete one stored draw, e.g. one added by mistake\n"
    "  export                     print the stored draws as CSV, oldest first\n"
    "\n"
    "Run 'k3drawd COMMAND --help' for the options of a command.\n";

constexpr const char* kServeUsage =
    "Usage: k3drawd serve [OPTIONS]\n"
    "Serves draws over HTTP; by default it simulates the daily timetable.\n"
    "\n"
    "  --listen HOST:PORT       address to listen on; repeatable (default 127.0.0.1:19200)\n"
    "  --db PATH                SQLite database (default k3drawd.db)\n"
    "  --seed N                 reproducible dice instead of the system's random source\n"
    "  --draw-every SECONDS     accelerated mode: one draw every SECONDS, starting now\n"
    "  --no-simulate            serve only the stored draws (from import, add and a simulating\n"
    "                           server on the same database); only one server may simulate\n"
    "  --key-secret-file FILE   secret behind the call keys, made (mode 0600) when missing; servers\n"
    "                           behind one load balancer share it (default: a new secret per run)\n"
    "  --max-connections-per-address N\n"
    "                           connections one client address may hold (default 512)\n"
    "  --announce-version V     newest program version in the init reply (default 1.46)\n"
    "  --release FILE           the program file offered as the update download\n"
    "  --appid ID               application id that requests must carry (default 1401)\n"
    "  --threads N              worker threads (default: the number of CPUs, at most 8)\n";

constexpr const char* kImportUsage =
    "Usage: k3drawd import FILE [--db PATH] [--allow-future]\n"
    "Adds the draws of a CSV file with the header line\n"
    "  prefix,issue,draw_time,dice1,dice2,dice3\n"
    "for example\n"
    "  20261211,041,2026-12-11 15:20:00,2,5,6\n"
    "Every row is checked first; when any row is wrong nothing is imported.  Imported draws\n"
    "replace stored ones of the same issue.  'export' writes this format.\n"
    "A draw more than a day ahead of Beijing time is refused as a mistake; --allow-future\n"
    "takes it (the history of an accelerated demo run runs ahead of the calendar).\n";

constexpr const char* kAddUsage =
    "Usage: k3drawd add PREFIX ISSUE NUMBERS [--db PATH]\n"
    "Records an official result, replacing a simulated one of the same issue, e.g.\n"
    "  k3drawd add 20261211 041 2,5,6\n"
    "PREFIX is the draw day YYYYMMDD, ISSUE 001..082, NUMBERS three dice 1..6; the draw\n"
    "time is the issue's time in the timetable.  A running server picks it up within a second.\n"
    "A draw more than a day ahead of Beijing time is refused as a mistake.\n";

constexpr const char* kRemoveUsage =
    "Usage: k3drawd remove PREFIX ISSUE [--db PATH]\n"
    "Deletes one stored draw, e.g. one added under a wrong date, and shows it as it goes:\n"
    "  k3drawd remove 20621211 041\n"
    "A running server picks the change up within a second.  A simulating server does not make\n"
    "the draw again while it runs, but its start fills in yesterday's and today's draws.\n";

constexpr const char* kExportUsage =
    "Usage: k3drawd export [--db PATH]\n"
    "Prints the stored draws as CSV, oldest first, in the format that 'import' reads.  The\n"
    "database is only read: a read-only file or a backup copy serves.\n";

struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::vector<std::string>> options;
  bool help = false;
};

// Options of each command, and whether they take a value.
const std::map<std::string, std::map<std::string, bool>>& knownOptions() {
  static const std::map<std::string, std::map<std::string, bool>> known = {
      {"serve",
       {{"--listen", true},
        {"--db", true},
        {"--seed", true},
        {"--draw-every", true},
        {"--no-simulate", false},
        {"--announce-version", true},
        {"--release", true},
        {"--appid", true},
        {"--threads", true},
        {"--key-secret-file", true},
        {"--max-connections-per-address", true}}},
      {"import", {{"--db", true}, {"--allow-future", false}}},
      {"add", {{"--db", true}}},
      {"remove", {{"--db", true}}},
      {"export", {{"--db", true}}},
  };
  return known;
}

std::optional<Parsed> parseArgs(const std::string& command, const std::vector<std::string>& args, std::size_t from,
                                std::ostream& err) {
  Parsed parsed;
  const auto& known = knownOptions().at(command);
  for (std::size_t i = from; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      parsed.positional.push_back(arg);
      continue;
    }
    std::optional<std::string> value;
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const auto option = known.find(arg);
    if (option == known.end()) {
      err << "k3drawd " << command << ": unknown option " << arg << "\n";
      return std::nullopt;
    }
    if (option->second && !value) {
      if (i + 1 >= args.size()) {
        err << "k3drawd " << command << ": " << arg << " needs a value\n";
        return std::nullopt;
      }
      value = args[++i];
    }
    if (!option->second && value) {
      err << "k3drawd " << command << ": " << arg << " takes no value\n";
      return std::nullopt;
    }
    parsed.options[arg].push_back(value.value_or(""));
  }
  return parsed;
}

std::string single(const Parsed& parsed, const std::string& name, const std::string& fallback) {
  const auto it = parsed.options.find(name);
  return it == parsed.options.end() ? fallback : it->second.back();
}

std::optional<long long> number(const std::string& text, long long low, long long high) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long long value = std::stoll(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::unique_ptr<DrawStore> openStore(const Parsed& parsed, std::ostream& err) {
  std::string error;
  auto store = DrawStore::open(single(parsed, "--db", kDefaultDb), error);
  if (!store) err << "k3drawd: " << error << "\n";
  return store;
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A draw dated so far ahead is a typing mistake (20621211 for 20261211): stored, it would be
// the newest draw for decades.  A day of margin covers any clock and the next day's first draws.
constexpr std::int64_t kFutureMarginSeconds = 24 * 3600;

bool tooFarAhead(std::int64_t drawUnix, std::int64_t nowUnix) { return drawUnix > nowUnix + kFutureMarginSeconds; }

std::string aheadText(std::int64_t nowUnix) {
  return "more than a day ahead of Beijing time (now " + formatDateTime(beijingFromUnix(nowUnix)) + ")";
}

// Log lines on stderr, stamped with Beijing time.
class Logger {
 public:
  explicit Logger(std::ostream& err) : err_(err) {}
  void operator()(const std::string& line) {
    std::lock_guard lock(mutex_);
    err_ << formatDateTime(beijingFromUnix(unixNow())) << " k3drawd: " << line << std::endl;
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

class DrawRequestHandler : public RequestHandler {
 public:
  DrawRequestHandler(DrawService& service, const DrawBoard& board) : service_(service), reader_(board) {}
  HttpResponse respond(const HttpRequest& request, const Peer& peer) override {
    return service_.respond(request, peer, reader_.get(), unixNow());
  }
  HttpResponse rejectMalformed(const HttpParseResult& parse) override { return service_.rejectMalformed(parse); }
  HttpResponse timedOut() override { return service_.timedOut(); }

 private:
  DrawService& service_;
  SnapshotReader reader_;
};

int serve(const Parsed& parsed, std::ostream& err, const std::function<void()>& waitForShutdown) {
  if (!parsed.positional.empty()) {
    err << "k3drawd serve: unexpected argument " << parsed.positional.front() << "\n";
    return 2;
  }
  ServiceSettings settings;
  settings.appId = single(parsed, "--appid", settings.appId);
  settings.announcedVersion = single(parsed, "--announce-version", settings.announcedVersion);
  settings.releasePath = single(parsed, "--release", "");
  if (settings.appId.empty() || settings.appId.find_first_not_of("0123456789") != std::string::npos) {
    err << "k3drawd serve: --appid must be a number\n";
    return 2;
  }
  if (settings.announcedVersion.empty() ||
      settings.announcedVersion.find_first_not_of("0123456789.") != std::string::npos) {
    err << "k3drawd serve: --announce-version must be a version number such as 1.46\n";
    return 2;
  }
  if (!settings.releasePath.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings.releasePath, ec)) {
      err << "k3drawd serve: --release " << settings.releasePath << " is not a readable file\n";
      return 2;
    }
  }

  FeedOptions feed;
  if (parsed.options.count("--no-simulate")) feed.mode = SimulationMode::kOff;
  if (parsed.options.count("--draw-every")) {
    const auto every = number(single(parsed, "--draw-every", ""), 1, 86400);
    if (!every) {
      err << "k3drawd serve: --draw-every must be a number of seconds from 1 to 86400\n";
      return 2;
    }
    if (feed.mode == SimulationMode::kOff) {
      err << "k3drawd serve: --draw-every and --no-simulate exclude each other\n";
      return 2;
    }
    feed.mode = SimulationMode::kAccelerated;
    feed.drawEverySeconds = static_cast<int>(*every);
  }
  if (parsed.options.count("--seed")) {
    const auto seed = number(single(parsed, "--seed", ""), 0, 999999999999999999LL);
    if (!seed) {
      err << "k3drawd serve: --seed must be a non-negative number\n";
      return 2;
    }
    feed.seed = static_cast<std::uint64_t>(*seed);
  }
  int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  if (parsed.options.count("--threads")) {
    const auto count = number(single(parsed, "--threads", ""), 1, 64);
    if (!count) {
      err << "k3drawd serve: --threads must be a number from 1 to 64\n";
      return 2;
    }
    threads = static_cast<int>(*count);
  }
  ServerLimits limits;
  if (parsed.options.count("--max-connections-per-address")) {
    const auto count = number(single(parsed, "--max-connections-per-address", ""), 1, 100000);
    if (!count) {
      err << "k3drawd serve: --max-connections-per-address must be a number from 1 to 100000\n";
      return 2;
    }
    limits.maxConnectionsPerAddress = static_cast<std::size_t>(*count);
  }

  // Everything that can fail is checked before the database is touched, so that a server that
  // cannot run leaves no simulated draws behind.
  Logger log(err);
  std::string error;
  std::string secret = makeKeySecret();
  const std::string secretPath = single(parsed, "--key-secret-file", "");
  bool secretCreated = false;
  std::string secretWarning;
  if (!secretPath.empty() && !loadOrCreateKeySecret(secretPath, secret, secretCreated, secretWarning, error)) {
    err << "k3drawd serve: --key-secret-file: " << error << "\n";
    return 1;
  }
  DrawBoard board;
  CallKeys keys(std::move(secret));
  DrawService service(settings, keys);
  HttpServer server(
      limits, [&] { return std::make_unique<DrawRequestHandler>(service, board); },
      [&log](const std::string& line) { log(line); });
  std::vector<std::string> addresses;
  if (const auto it = parsed.options.find("--listen"); it != parsed.options.end()) addresses = it->second;
  if (addresses.empty()) addresses.push_back(kDefaultListen);
  for (const std::string& address : addresses) {
    if (!server.listen(address, error)) {
      err << "k3drawd: " << error << "\n";
      return 1;
    }
  }
  const std::string database = single(parsed, "--db", kDefaultDb);
  std::unique_ptr<FeederLock> feederLock;
  if (feed.mode != SimulationMode::kOff) {
    feederLock = FeederLock::acquire(database, error);
    if (!feederLock) {
      err << "k3drawd serve: " << error << "\n";
      return 1;
    }
  }

  auto store = openStore(parsed, err);
  if (!store) return 1;
  DrawFeed drawFeed(*store, board, feed, [&log](const std::string& line) { log(line); });
  if (!drawFeed.prepare(unixNow(), error)) {
    err << "k3drawd: " << error << "\n";
    return 1;
  }
  if (!server.start(threads, error)) {
    err << "k3drawd: " << error << "\n";
    return 1;
  }
  drawFeed.start();
  if (secretCreated) log("made a new call key secret in " + secretPath);
  if (!secretWarning.empty()) log("warning: " + secretWarning);
  std::string listening;
  for (const std::string& address : server.boundAddresses()) listening += " http://" + address + "/";
  const std::string mode = feed.mode == SimulationMode::kSchedule ? std::string("simulating the daily timetable")
                           : feed.mode == SimulationMode::kAccelerated
                               ? "simulating a draw every " + std::to_string(feed.drawEverySeconds) + " s"
                               : std::string("serving stored draws only");
  log("listening on" + listening + " (" + mode + ", database " + single(parsed, "--db", kDefaultDb) + ", " +
      std::to_string(threads) + " threads)");
  if (!settings.releasePath.empty() && settings.announcedVersion == "1.46") {
    log("note: --release is offered only to programs older than --announce-version (1.46)");
  }
  waitForShutdown();
  log("shutting down");
  drawFeed.stop();
  server.stop();
  return 0;
}

int importCommand(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.positional.size() != 1) {
    err << "k3drawd import: expected one FILE\n" << kImportUsage;
    return 2;
  }
  const std::string& path = parsed.positional.front();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    err << "k3drawd import: cannot read " << path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const DrawCsvImport parsedCsv = parseDrawCsv(text.str());
  if (!parsedCsv.errors.empty()) {
    constexpr std::size_t kShown = 20;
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
  if (!parsed.options.count("--allow-future")) {
    const std::int64_t now = unixNow();
    std::vector<std::string> ahead;
    for (const Draw& draw : parsedCsv.draws) {
      const auto slot = slotOf(draw.prefix, draw.issue);
      const auto time = parseDateTime(draw.drawTime);
      if ((slot && tooFarAhead(drawTimeOf(*slot), now)) || (time && tooFarAhead(unixFromBeijing(*time), now))) {
        ahead.push_back(draw.prefix + "-" + draw.issueText() + " " + draw.drawTime);
      }
    }
    if (!ahead.empty()) {
      constexpr std::size_t kShown = 5;
      err << "k3drawd import: nothing imported: " << ahead.size() << " draws are dated " << aheadText(now) << ":";
      for (std::size_t i = 0; i < std::min(kShown, ahead.size()); ++i) err << (i ? ", " : " ") << ahead[i];
      if (ahead.size() > kShown) err << ", ...";
      err << "\nCheck the dates; to import the history of an accelerated demo run, add --allow-future.\n";
      return 1;
    }
  }
  auto store = openStore(parsed, err);
  if (!store) return 1;
  if (!store->putAll(parsedCsv.draws, DrawSource::kImported)) {
    err << "k3drawd import: nothing imported: " << store->lastError() << "\n";
    return 1;
  }
  out << "imported " << parsedCsv.draws.size() << " draws\n";
  return 0;
}

int addCommand(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.positional.size() != 3) {
    err << "k3drawd add: expected PREFIX ISSUE NUMBERS\n" << kAddUsage;
    return 2;
  }
  const auto date = parseDatePrefix(parsed.positional[0]);
  if (!date) {
    err << "k3drawd add: PREFIX must be a date YYYYMMDD, got '" << parsed.positional[0] << "'\n";
    return 2;
  }
  const auto issue = number(parsed.positional[1], 1, kIssuesPerDay);
  if (!issue || parsed.positional[1].size() > 3) {
    err << "k3drawd add: ISSUE must be 001..082, got '" << parsed.positional[1] << "'\n";
    return 2;
  }
  Draw draw;
  if (!parseNumbers(parsed.positional[2], draw.dice)) {
    err << "k3drawd add: NUMBERS must be three dice 1..6 such as 2,5,6, got '" << parsed.positional[2] << "'\n";
    return 2;
  }
  const IssueSlot slot{*date, static_cast<int>(*issue)};
  draw.prefix = prefixOf(slot);
  draw.issue = slot.issue;
  draw.drawTime = drawTimeTextOf(slot);
  if (const std::int64_t now = unixNow(); tooFarAhead(drawTimeOf(slot), now)) {
    err << "k3drawd add: " << draw.prefix << "-" << draw.issueText() << " (" << draw.drawTime << ") is "
        << aheadText(now) << ": check PREFIX\n";
    return 1;
  }
  auto store = openStore(parsed, err);
  if (!store) return 1;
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

int removeCommand(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.positional.size() != 2) {
    err << "k3drawd remove: expected PREFIX ISSUE\n" << kRemoveUsage;
    return 2;
  }
  const std::string& prefix = parsed.positional[0];
  const auto issue = number(parsed.positional[1], 1, kIssuesPerDay);
  if (!issue || parsed.positional[1].size() > 3) {
    err << "k3drawd remove: ISSUE must be 001..082, got '" << parsed.positional[1] << "'\n";
    return 2;
  }
  if (!parseDatePrefix(prefix)) {
    err << "k3drawd remove: PREFIX must be a date YYYYMMDD, got '" << prefix << "'\n";
    return 2;
  }
  const std::string database = single(parsed, "--db", kDefaultDb);
  std::error_code ec;
  if (!std::filesystem::exists(database, ec)) {
    err << "k3drawd remove: no database " << database << "\n";
    return 1;
  }
  auto store = openStore(parsed, err);
  if (!store) return 1;
  const auto draw = store->find(prefix, static_cast<int>(*issue));
  if (!draw) {
    err << "k3drawd remove: no draw " << prefix << "-" << issueText(static_cast<int>(*issue)) << " in " << database
        << "\n";
    return 1;
  }
  out << "removing " << draw->prefix << "-" << draw->issueText() << " " << draw->drawTime << " " << draw->numbersText()
      << " (sum " << draw->sum() << ")\n";
  if (!store->remove(draw->prefix, draw->issue)) {
    err << "k3drawd remove: " << store->lastError() << "\n";
    return 1;
  }
  out << "removed; the newest stored draw is now ";
  const auto newest = store->newest(1);
  if (newest.empty()) {
    out << "none\n";
  } else {
    out << newest.front().prefix << "-" << newest.front().issueText() << " " << newest.front().drawTime << "\n";
  }
  return 0;
}

int exportCommand(const Parsed& parsed, std::ostream& out, std::ostream& err) {
  if (!parsed.positional.empty()) {
    err << "k3drawd export: unexpected argument " << parsed.positional.front() << "\n";
    return 2;
  }
  std::string error;
  auto store = DrawStore::openReadOnly(single(parsed, "--db", kDefaultDb), error);
  if (!store) {
    err << "k3drawd export: " << error << "\n";
    return 1;
  }
  const std::vector<Draw> draws = store->all();
  if (!store->lastError().empty()) {
    err << "k3drawd export: " << store->lastError() << "\n";
    return 1;
  }
  out << formatDrawCsv(draws);
  return out.good() ? 0 : 1;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void()>& waitForShutdown) {
  std::string command = "serve";
  std::size_t from = 0;
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    out << kUsage;
    return 0;
  }
  if (!args.empty() && args[0].substr(0, 2) != "--") {
    command = args[0];
    from = 1;
    if (!knownOptions().count(command)) {
      err << "k3drawd: unknown command '" << command << "'\n" << kUsage;
      return 2;
    }
  }
  const auto parsed = parseArgs(command, args, from, err);
  if (!parsed) {
    err << "Run 'k3drawd " << command << " --help' for the options.\n";
    return 2;
  }
  if (parsed->help) {
    out << (command == "serve"    ? kServeUsage
            : command == "import" ? kImportUsage
            : command == "add"    ? kAddUsage
            : command == "remove" ? kRemoveUsage
                                  : kExportUsage);
    return 0;
  }
  if (command == "import") return importCommand(*parsed, out, err);
  if (command == "add") return addCommand(*parsed, out, err);
  if (command == "remove") return removeCommand(*parsed, out, err);
  if (command == "export") return exportCommand(*parsed, out, err);
  return serve(*parsed, err, waitForShutdown);
}

}  // namespace k3::drawd
