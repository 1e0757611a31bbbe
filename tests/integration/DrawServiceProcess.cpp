/*
 * Runs the real k3drawd as a child process so the tests can drive it and its commands. `spawn`
 * forks and execs the program with the test's environment, forced to Beijing time, with stdin from
 * /dev/null and stdout and stderr appended to files in the object's own temporary folder. `start`
 * waits until the port named in the log accepts a connection, and `stop` sends SIGTERM, then
 * SIGKILL. The commands go through `runCommand`, and their stderr lands in the same service.log as
 * the server's. `knownDraws` builds a timetable of draws backwards from a given last issue, so a
 * test can seed a database with rows it can predict.
 */
#include "tests/integration/DrawServiceProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

namespace k3::test {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A day's issue numbers run from 001 to 082; counting back past 001 moves to 082 of the day
// before.
constexpr int kIssuesPerDay = 82;
constexpr auto kStartTimeout = milliseconds(10000);
constexpr auto kStopTimeout = milliseconds(5000);
constexpr auto kCommandTimeout = milliseconds(15000);
constexpr auto kPollStep = milliseconds(10);
constexpr std::string_view kListening = "listening on http://127.0.0.1:";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The child's environment: ours, in Beijing time, as the service and its clients expect.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Any TZ entry is dropped, so the one appended below is the only one the child sees.
    if (std::strncmp(*entry, "TZ=", 3) != 0) environment.emplace_back(*entry);
  }
  environment.emplace_back("TZ=Asia/Shanghai");
  return environment;
}

// The pointers point into `texts`' buffers, so `texts` must outlive every use of them; the
// trailing null ends the list as execve requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with stdin from /dev/null and stdout and stderr appended to files; -1
// when it could not.  The child is killed when this thread ends, so that a test that crashes
// or is killed by its time-out leaves no service behind.
pid_t spawn(std::vector<std::string> args, const std::filesystem::path& stdoutPath,
            const std::filesystem::path& stderrPath) {
  std::vector<std::string> environment = childEnvironment();
  const std::vector<char*> argv = pointersTo(args);
  const std::vector<char*> envp = pointersTo(environment);
  // All three are close-on-exec: dup2 in the child gives descriptors 0, 1 and 2 without that flag,
  // so only these copies survive the exec.
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int errors = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Taken before the fork, so the child can tell whether its parent died before the death signal
  // was set up.
  const pid_t parent = ::getpid();
  pid_t pid = -1;
  // The fork happens only when all three files opened; otherwise pid stays -1, and the loop below
  // closes whichever did open.
  if (input >= 0 && output >= 0 && errors >= 0) pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on: the test process may have other threads.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent has already gone, PR_SET_PDEATHSIG would never fire, so the child ends at once
    // instead of running orphaned.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(errors, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  for (const int fd : {input, output, errors}) {
    if (fd >= 0) ::close(fd);
  }
  return pid;
}

// The shell's convention: a child ended by SIGKILL (9) gives 128 + 9 = 137.
int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

// The child's exit code once it has ended; nothing while it still runs after `timeout`.
std::optional<int> waitForExit(pid_t pid, milliseconds timeout) {
  const auto end = SteadyClock::now() + timeout;
  for (;;) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs; an error, such as the child
    // already reaped, is reported as exit code -1.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return exitCodeOf(status);
    if (done < 0) return -1;
    if (SteadyClock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(kPollStep);
  }
}

// The blocking waitpid reaps the killed child, so no zombie is left.
void kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The port answers when a plain TCP connect succeeds; the connection is closed at once without
// sending anything.
bool portAnswers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The port of the service's "listening on http://127.0.0.1:<port>/" line; 0 before it.
int listeningPort(std::string_view log) {
  // The log may be read while the line is still being written; the port counts only once a '/'
  // follows, so a number cut short, such as "41" of "41234", is not taken.
  const auto at = log.find(kListening);
  if (at == log.npos) return 0;
  int port = 0;
  for (std::size_t i = at + kListening.size(); i < log.size() && log[i] >= '0' && log[i] <= '9'; ++i) {
    port = port * 10 + (log[i] - '0');
  }
  return log.find('/', at + kListening.size()) == log.npos ? 0 : port;
}

// Decimal digits with leading zeros up to `width`.
std::string padded(int value, int width) {
  // The width comes from the argument; padded(7, 3) gives "007".
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

}  // namespace

std::string KnownDraw::numbers() const {
  return std::to_string(dice[0]) + "," + std::to_string(dice[1]) + "," + std::to_string(dice[2]);
}

std::string KnownDraw::csvRow() const { return prefix + "," + issue + "," + drawTime + "," + numbers(); }

std::vector<KnownDraw> knownDraws(int count, const std::string& lastPrefix, int lastIssue) {
  using namespace std::chrono;
  const year_month_day lastDay{year(std::stoi(lastPrefix.substr(0, 4))),
                               month(static_cast<unsigned>(std::stoi(lastPrefix.substr(4, 2)))),
                               day(static_cast<unsigned>(std::stoi(lastPrefix.substr(6, 2))))};
  std::vector<KnownDraw> draws(static_cast<std::size_t>(count));
  sys_days date{lastDay};
  int issue = lastIssue;
  // The vector is filled from its last slot back to its first, so the newest draw is at the end
  // and the result is oldest first.
  for (int i = count - 1; i >= 0; --i) {
    const year_month_day ymd{date};
    const std::string y = padded(static_cast<int>(ymd.year()), 4);
    const std::string m = padded(static_cast<int>(static_cast<unsigned>(ymd.month())), 2);
    const std::string d = padded(static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
    // Issue 1 is at 08:40, and each later issue is 10 minutes on: issue 32 gives 520 + 310 = 830
    // minutes, 13:50.
    const int minute = 8 * 60 + 40 + (issue - 1) * 10;
    KnownDraw& draw = draws[static_cast<std::size_t>(i)];
    draw.prefix = y + m + d;
    draw.issue = padded(issue, 3);
    draw.drawTime = y + "-" + m + "-" + d + " " + padded(minute / 60, 2) + ":" + padded(minute % 60, 2) + ":00";
    draw.dice = {i % 6 + 1, (i * 5 + 2) % 6 + 1, (i / 6 + i * 3 + 4) % 6 + 1};
    // Example: knownDraws(60, "20261211", 41) holds issues 041 down to 001 of the 11th, then 082
    // down to 064 of the 10th.
    if (--issue == 0) {
      issue = kIssuesPerDay;
      date -= days(1);
    }
  }
  return draws;
}

std::string drawCsv(const std::vector<KnownDraw>& draws) {
  std::string csv = "prefix,issue,draw_time,dice1,dice2,dice3\n";
  for (const KnownDraw& draw : draws) csv += draw.csvRow() + "\n";
  return csv;
}

std::string DrawServiceProcess::program() {
  const char* given = std::getenv("K3DRAWD");
  // An empty K3DRAWD counts as unset.
  return given != nullptr && *given != '\0' ? given : K3DRAWD_PATH;
}

DrawServiceProcess::DrawServiceProcess() {
  // The pid keeps concurrent test processes apart, and the counter keeps several objects in one
  // process apart; remove_all clears what an earlier process with the same pid left behind.
  static std::atomic<int> counter{0};
  folder_ = std::filesystem::temp_directory_path() /
            ("k3-integration-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  database_ = (folder_ / "draws.db").string();
}

DrawServiceProcess::~DrawServiceProcess() {
  stop();
  // The error_code overload does not throw, so a folder that cannot be removed does not throw from
  // the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int DrawServiceProcess::runCommand(std::vector<std::string> args, std::string* out) {
  const std::filesystem::path outPath = folder_ / "command.out";
  // The output file is opened for appending, so removing it first leaves only this command's
  // stdout; stderr still adds to service.log.
  std::filesystem::remove(outPath);
  args.insert(args.begin(), program());
  args.insert(args.end(), {"--db", database_});
  const pid_t pid = spawn(args, outPath, folder_ / "service.log");
  if (pid < 0) return -1;
  const std::optional<int> code = waitForExit(pid, kCommandTimeout);
  // A command still running after 15 seconds is killed and reported as -1; whatever it printed is
  // read all the same.
  if (!code) kill(pid);
  if (out != nullptr) *out = readFile(outPath);
  return code.value_or(-1);
}

bool DrawServiceProcess::importDraws(const std::vector<KnownDraw>& draws) { return importCsv(drawCsv(draws)); }

bool DrawServiceProcess::importCsv(const std::string& text) {
  const std::filesystem::path csv = folder_ / "import.csv";
  // The temporary stream is flushed and closed at the end of this statement, before the import
  // reads the file.
  std::ofstream(csv, std::ios::binary) << text;
  return runCommand({"import", csv.string()}) == 0;
}

bool DrawServiceProcess::add(const std::string& prefix, const std::string& issue, const std::string& numbers) {
  return runCommand({"add", prefix, issue, numbers}) == 0;
}

std::string DrawServiceProcess::exportCsv() {
  std::string csv;
  return runCommand({"export"}, &csv) == 0 ? csv : std::string();
}

DrawServiceProcess::CommandResult DrawServiceProcess::exportAs(const std::vector<std::string>& runner,
                                                               const std::string& database) {
  const std::filesystem::path outPath = folder_ / "export.out", errPath = folder_ / "export.err";
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  std::vector<std::string> args = runner;
  // The runner's words come first, for example setpriv and its options, then `k3drawd export --db
  // <database>`; stderr goes to export.err, not to service.log.
  args.insert(args.end(), {program(), "export", "--db", database});
  CommandResult result;
  const pid_t pid = spawn(args, outPath, errPath);
  if (pid < 0) return result;
  const std::optional<int> code = waitForExit(pid, kCommandTimeout);
  if (!code) kill(pid);
  result.code = code.value_or(-1);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

bool DrawServiceProcess::start(const std::vector<std::string>& options) {
  error_.clear();
  if (running()) {
    error_ = "k3drawd is running already";
    return false;
  }
  const std::filesystem::path logPath = folder_ / "service.log";
  // Only log text written after this offset is searched, so a listening line from an earlier run
  // of this object is not taken for this one.
  const std::size_t logStart = readFile(logPath).size();
  // Port 0 lets the kernel pick a free port, which the service then reports in its log.
  std::vector<std::string> args = {program(), "serve", "--listen", "127.0.0.1:0", "--db", database_, "--threads", "2"};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = spawn(args, folder_ / "service.out", logPath);
  if (pid_ < 0) {
    error_ = "cannot start " + program() + ": " + std::strerror(errno);
    return false;
  }
  const auto end = SteadyClock::now() + kStartTimeout;
  while (SteadyClock::now() < end) {
    int status = 0;
    // The child ended before it listened: it is reaped here and forgotten, and its exit code goes
    // into the error.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = program() + " ended with code " + std::to_string(exitCodeOf(status)) + " before it listened";
      return false;
    }
    const std::string log = readFile(logPath);
    port_ = listeningPort(std::string_view(log).substr(std::min(logStart, log.size())));
    // Both are needed: the log line names the port, and the connect shows the service really
    // accepts on it.
    if (port_ != 0 && portAnswers(port_)) return true;
    std::this_thread::sleep_for(kPollStep);
  }
  error_ = "k3drawd did not answer on its port within " + std::to_string(kStartTimeout.count()) + " ms";
  stop();
  return false;
}

int DrawServiceProcess::stop() {
  if (!running()) return -1;
  // pid_ is cleared first, so running() is false from here on, even when the child has to be
  // killed.
  const pid_t pid = std::exchange(pid_, -1);
  ::kill(pid, SIGTERM);
  const std::optional<int> code = waitForExit(pid, kStopTimeout);
  if (code) return *code;
  kill(pid);
  return -1;
}

std::string DrawServiceProcess::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string DrawServiceProcess::log() const {
  std::string text = readFile(folder_ / "service.log");
  if (!error_.empty()) text += "(" + error_ + ")\n";
  return text;
}

}  // namespace k3::test
