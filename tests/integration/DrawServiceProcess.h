#pragma once
// The real draw service for the integration tests: `k3drawd` run as a child process on a free
// loopback port, with its own database in a temporary folder, in Beijing time.  The child is
// stopped when the object goes, whatever the test did, and killed with the test process if
// that dies first.
#include <sys/types.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace k3::test {

// One draw as the tests store it and expect it back.
struct KnownDraw {
  std::string prefix;  // "YYYYMMDD"
  std::string issue;   // "041"
  std::string drawTime;
  std::array<int, 3> dice{};

  std::string numbers() const;  // "2,5,6"
  int sum() const { return dice[0] + dice[1] + dice[2]; }
  std::string csvRow() const;  // as `k3drawd export` writes it
};

// `count` draws of the Jiangsu timetable (82 a day from 08:40, every 10 minutes), oldest first,
// the newest being issue `lastIssue` of the day `lastPrefix`; the dice follow from the position.
std::vector<KnownDraw> knownDraws(int count, const std::string& lastPrefix, int lastIssue);
// The import file of `k3drawd import`.
std::string drawCsv(const std::vector<KnownDraw>& draws);

class DrawServiceProcess {
 public:
  // Where the program is: $K3DRAWD when set, otherwise the one of this build.
  static std::string program();

  DrawServiceProcess();
  ~DrawServiceProcess();
  DrawServiceProcess(const DrawServiceProcess&) = delete;
  DrawServiceProcess& operator=(const DrawServiceProcess&) = delete;

  // The operator's commands on this service's database; true when k3drawd exits with 0.
  bool importDraws(const std::vector<KnownDraw>& draws);
  // `k3drawd import` of a CSV text as it is.
  bool importCsv(const std::string& csv);
  bool add(const std::string& prefix, const std::string& issue, const std::string& numbers);
  // `k3drawd export`; "" when it fails.
  std::string exportCsv();

  struct CommandResult {
    int code = -1;
    std::string out, err;
  };
  // `k3drawd export --db database` run through `runner`, a command such as setpriv that runs
  // the rest of its command line as another user; with no runner, as this one.
  CommandResult exportAs(const std::vector<std::string>& runner, const std::string& database);

  // Starts `k3drawd serve` on 127.0.0.1 port 0 with `options` and waits until its port
  // answers.  False, with the reason in `error()`, when it does not come up within seconds.
  bool start(const std::vector<std::string>& options = {"--no-simulate"});
  // Asks the service to end (SIGTERM) and waits; kills it when it does not end in time.
  // Returns the exit code, -1 when it had to be killed or was not running.
  int stop();
  bool running() const { return pid_ > 0; }

  // Serve and run the commands on `other`'s database (two servers on one database).
  void shareDatabaseWith(const DrawServiceProcess& other) { database_ = other.database_; }
  const std::string& database() const { return database_; }

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  std::string url(std::string_view path = "/") const;
  std::filesystem::path folder() const { return folder_; }
  // What the service and the commands wrote to stderr, and why start failed.
  std::string log() const;
  const std::string& error() const { return error_; }

 private:
  // Runs k3drawd with `args` and the database option; its stdout into `out`.
  int runCommand(std::vector<std::string> args, std::string* out = nullptr);

  std::filesystem::path folder_;
  std::string database_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace k3::test
