/*
 * Runs the draw service's command line in the same process, with string streams for its output,
 * and checks exit codes and exact text: 0 for success, 1 when the data or files refuse the work, 2
 * for bad arguments and for a release its signature does not match. Each test gets a fresh
 * temporary folder and database path from the fixture, and most results are checked by exporting
 * the database back to CSV. The serve tests listen on loopback, and the callback passed to
 * runCommandLine holds serve open until the test lets it go. The last test covers loading or
 * creating the key secret file.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "service/draws/BeijingTime.h"
#include "service/CommandLine.h"
#include "service/draws/IssueSchedule.h"
#include "service/protocol/KeySecretFile.h"
#include "service/UnixClock.h"
#include "tests/service/ServiceTestSupport.h"
#include "updater/ReleaseSignature.h"

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;

struct Outcome {
  int code;
  std::string out, err;
};

// Counts matches that may overlap, since each search restarts one character past the last hit;
// with "\n" it counts the lines an export prints.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The empty callback is what serve waits on before it stops, so a serve run through here returns
// as soon as it has started.
Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = runCommandLine(args, out, err, [] {});
  return {code, out.str(), err.str()};
}

// dir_ is declared before db_, so it is built first and db_'s initializer can name a file inside
// it.
class CommandLineTest : public ::testing::Test {
 protected:
  // Writes in binary mode so the text reaches the file byte for byte, then returns the path to
  // pass as an argument.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempDir dir_;
  std::string db_ = dir_.file("draws.db");
};

// The export must give back the same text, header included, in the same row order; both
// "--db=PATH" and "--db PATH" are accepted.
TEST_F(CommandLineTest, ImportExportRoundTrips) {
  const std::string csv =
      "prefix,issue,draw_time,dice1,dice2,dice3\n"
      "20261210,082,2026-12-10 22:10:00,6,6,6\n"
      "20261211,001,2026-12-11 08:40:00,1,2,3\n"
      "20261211,041,2026-12-11 15:20:00,2,5,6\n";
  const Outcome imported = run({"import", write("in.csv", csv), "--db", db_});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 3 draws\n");
  const Outcome exported = run({"export", "--db=" + db_});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, csv);
  // Exported text imports again unchanged.
  EXPECT_EQ(run({"import", write("again.csv", exported.out), "--db", db_}).code, 0);
  EXPECT_EQ(run({"export", "--db", db_}).out, csv);
}

TEST_F(CommandLineTest, ImportAndAddKeepTheDiceInTheOrderGiven) {
  // Official results come sorted ascending, a thrown record in any order: the service stores
  // what it is given, and the scoreboard tells the two apart by it.
  const std::string header = "prefix,issue,draw_time,dice1,dice2,dice3\n";
  const std::string csv = header +
                          "20261211,001,2026-12-11 08:40:00,5,1,3\n"
                          "20261211,002,2026-12-11 08:50:00,1,3,5\n"
                          "20261211,003,2026-12-11 09:00:00,6,6,2\n";
  ASSERT_EQ(run({"import", write("mixed.csv", csv), "--db", db_}).code, 0);
  const Outcome added = run({"add", "20261211", "004", "4,2,4", "--db", db_});
  // The time is worked out from the issue: draws run every ten minutes from 08:40 for issue 001,
  // so issue 004 gives 09:10, and the dice sum to 4+2+4=10.
  EXPECT_EQ(added.out, "added 20261211-004 2026-12-11 09:10:00 4,2,4 (sum 10)\n");
  EXPECT_EQ(run({"export", "--db", db_}).out, csv + "20261211,004,2026-12-11 09:10:00,4,2,4\n");
}

TEST_F(CommandLineTest, ABadImportReportsLinesAndStoresNothing) {
  // A draw stored first, which a failing import must leave in place.
  run({"add", "20261211", "040", "1,1,1", "--db", db_});
  const Outcome bad = run({"import",
                           write("bad.csv",
                                 "prefix,issue,draw_time,dice1,dice2,dice3\n"
                                 "20261211,041,2026-12-11 15:20:00,2,5,6\n"
                                 "20261211,042,2026-12-11 15:30:00,2,5,7\n"
                                 "20261211,099,2026-12-11 15:40:00,2,5,6\n"),
                           "--db", db_});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.csv: line 3: dice3 must be 1..6, got '7'"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("bad.csv: line 4: issue must be 001..082, got '099'"), std::string::npos);
  EXPECT_NE(bad.err.find("nothing imported (2 bad rows)"), std::string::npos);
  // The valid 041 row was not kept either: a single bad row stops the whole import.
  EXPECT_EQ(run({"export", "--db", db_}).out,
            "prefix,issue,draw_time,dice1,dice2,dice3\n20261211,040,2026-12-11 15:10:00,1,1,1\n");
  // A file that cannot be read is a failure of the data, code 1, not a usage error.
  EXPECT_EQ(run({"import", dir_.file("missing.csv"), "--db", db_}).code, 1);
}

TEST_F(CommandLineTest, AddRecordsAndReplacesAResult) {
  const Outcome added = run({"add", "20261211", "041", "2,5,6", "--db", db_});
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(added.out, "added 20261211-041 2026-12-11 15:20:00 2,5,6 (sum 13)\n");
  // "41" is padded to 041, so this replaces the draw just added, and the report quotes the dice it
  // had.
  const Outcome replaced = run({"add", "20261211", "41", "3,3,4", "--db", db_});
  EXPECT_EQ(replaced.out, "replaced 20261211-041 2026-12-11 15:20:00 3,3,4 (sum 10), was 2,5,6\n");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"add", "2026121", "041", "2,5,6"}, "PREFIX must be a date YYYYMMDD"},
      {{"add", "20261211", "083", "2,5,6"}, "ISSUE must be 001..082"},
      {{"add", "20261211", "0041", "2,5,6"}, "ISSUE must be 001..082"},
      {{"add", "20261211", "041", "2,5,7"}, "NUMBERS must be three dice 1..6"},
      {{"add", "20261211", "041"}, "expected PREFIX ISSUE NUMBERS"},
  };
  // Each argument error exits with 2 and must leave the stored draw as it was, which the export
  // below shows.
  for (auto& c : cases) {
    c.args.insert(c.args.end(), {"--db", db_});
    const Outcome result = run(c.args);
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
  EXPECT_EQ(run({"export", "--db", db_}).out,
            "prefix,issue,draw_time,dice1,dice2,dice3\n20261211,041,2026-12-11 15:20:00,3,3,4\n");
}

TEST_F(CommandLineTest, HelpForEveryCommandAndClearUsageErrors) {
  // Both forms of top-level help, and then help for each command, succeed with 0 and print on
  // standard output.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}}) {
    const Outcome help = run(args);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Commands:"), std::string::npos);
  }
  for (const char* command : {"serve", "import", "add", "remove", "export"}) {
    const Outcome help = run({command, "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find(std::string("Usage: k3drawd ") + command), std::string::npos) << command;
  }
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"serve", "--port", "1"}, "unknown option --port"},
      {{"serve", "--db"}, "--db needs a value"},
      {{"serve", "--no-simulate=yes"}, "--no-simulate takes no value"},
      {{"serve", "--draw-every", "0"}, "--draw-every must be a number of seconds"},
      {{"serve", "--draw-every", "5", "--no-simulate"}, "exclude each other"},
      {{"serve", "--seed", "x"}, "--seed must be a non-negative number"},
      {{"serve", "--appid", "14a"}, "--appid must be a number"},
      {{"serve", "--announce-version", "v2"}, "--announce-version must be a version number"},
      {{"serve", "--release", "/no/such/file.exe"}, "is not a readable file"},
      {{"serve", "--threads", "0"}, "--threads must be a number"},
      {{"serve", "--max-connections-per-address", "0"}, "--max-connections-per-address must be a number"},
      {{"serve", "--trusted-proxy", "proxy.lan"}, "--trusted-proxy must be an IP address"},
      {{"remove", "20261211"}, "expected PREFIX ISSUE"},
      {{"remove", "2026-12-11", "041"}, "PREFIX must be a date YYYYMMDD"},
      {{"remove", "20261211", "83"}, "ISSUE must be 001..082"},
      {{"export", "extra"}, "unexpected argument extra"},
      {{"import"}, "expected one FILE"},
  };
  // Each mistake must exit with 2 and name the problem on standard error.
  for (const auto& c : cases) {
    const Outcome result = run(c.args);
    EXPECT_EQ(result.code, 2) << c.error;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}

// Every updater refuses a release that is not signed as the version announced: the service
// says so at its start rather than let every client find out.
TEST_F(CommandLineTest, ServeRefusesAReleaseWithoutItsSignature) {
  const std::string program = "MZ the new program";
  const std::string release = write("k3 1.5.exe", program);
  const auto signatureOf = [](const std::string& version, const std::string& bytes) {
    return signatureFileText(
        ReleaseSignature{ReleaseStatement{version, static_cast<std::int64_t>(bytes.size()), *sha256Of(bytes)}, {}});
  };
  // The signature is read from the release's path with ".sig" added; the same-length case shows
  // that a matching size alone is not enough, since both program texts are equally long.
  struct Case {
    const char* name;
    std::optional<std::string> signature;
    const char* error;  // "" when it serves
  } cases[] = {
      {"none", std::nullopt, "has no signature"},
      {"not one", "<html>404</html>", "is no release signature"},
      {"another version", signatureOf("1.6", program), "signs version 1.6, not --announce-version 1.5"},
      {"another file", signatureOf("1.5", program + "!"), "was made for another file"},
      {"a file of the same length", signatureOf("1.5", "MZ the old program"), "was made for another file"},
      {"its own", signatureOf("1.5", program), ""},
  };
  for (const auto& c : cases) {
    // Removed at the start of each round so a signature left from the previous case is never read.
    std::filesystem::remove(release + ".sig");
    if (c.signature) write("k3 1.5.exe.sig", *c.signature);
    // Port 0 on loopback lets the system pick any free port, and through run the accepted case
    // returns as soon as serve has started.
    const Outcome result = run({"serve", "--release", release, "--announce-version", "1.5", "--no-simulate", "--listen",
                                "127.0.0.1:0", "--db", db_});
    if (*c.error == '\0') {
      EXPECT_EQ(result.code, 0) << c.name << ": " << result.err;
      continue;
    }
    EXPECT_EQ(result.code, 2) << c.name;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << c.name << ": " << result.err;
    // Every refusal also prints the exact signing command for this file and version, so it can be
    // copied as it stands.
    EXPECT_NE(result.err.find("k3sign sign --key PRIVATE-KEY-FILE --version 1.5 " + release), std::string::npos)
        << c.name << ": " << result.err;
  }
}

TEST_F(CommandLineTest, ServeRunsUntilShutdownAndReportsAnAddressInUse) {
  // A port that is free now.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding port 0 lets the system choose a free port, read back with getsockname; the probe
  // socket is then closed so serve can take that port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  ::close(probe);
  const std::string listen = "127.0.0.1:" + std::to_string(port);

  std::promise<void> shutdown;
  std::ostringstream out, err;
  // Serve runs on another thread and blocks in its callback until shutdown is set, so the test can
  // talk to it meanwhile.
  auto served = std::async(std::launch::async, [&] {
    return runCommandLine({"serve", "--listen", listen, "--db", db_, "--seed", "3", "--draw-every", "60"}, out, err,
                          [&] { shutdown.get_future().wait(); });
  });
  std::optional<test::HttpReply> reply;
  // Serve starts in the background, so the connection is retried up to 50 times, 20 ms apart,
  // about one second in all.
  for (int attempt = 0; attempt < 50 && !reply; ++attempt) {
    std::this_thread::sleep_for(20ms);
    test::TestConnection connection(static_cast<std::uint16_t>(port));
    if (connection.connected() && connection.send("GET /newphase HTTP/1.1\r\nHost: x\r\n\r\n")) {
      reply = connection.read();
    }
  }
  ASSERT_TRUE(reply);
  // The body's first 8 characters are skipped; what follows is the issue, 060.
  EXPECT_EQ(reply->body.substr(8), "060");  // sixty draws made at start

  std::ostringstream secondErr;
  std::ostringstream secondOut;
  // A second serve on the same address must fail with 1, and must do so before it creates its
  // database file.
  EXPECT_EQ(runCommandLine({"serve", "--listen", listen, "--db", dir_.file("other.db")}, secondOut, secondErr, [] {}),
            1);
  EXPECT_NE(secondErr.str().find("cannot listen on " + listen), std::string::npos) << secondErr.str();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("other.db")));  // checked before the database is made

  shutdown.set_value();
  EXPECT_EQ(served.get(), 0);
  EXPECT_NE(err.str().find("listening on http://" + listen + "/"), std::string::npos) << err.str();
  // The header is 41 bytes and each row 39: an 8-digit prefix, a 3-digit issue, a 19-character
  // time, three one-digit dice, five commas and a newline, so 60 rows give 41+2340=2381.
  EXPECT_EQ(run({"export", "--db", db_}).out.size(), 41u + 60 * 39);
}

// The prefix, issue and draw time of a slot of the timetable.
struct SlotText {
  std::string prefix, issue, time;
};
// Formats a timetable slot the way add and import print and expect its prefix, issue and time.
SlotText textOf(const IssueSlot& slot) { return {prefixOf(slot), issueText(slot.issue), drawTimeTextOf(slot)}; }

TEST_F(CommandLineTest, DrawsNotYetDueAreRefusedAsMistakes) {
  const std::int64_t now = unixNow();
  // Tomorrow's date, the likeliest slip, and the first draw more than ten minutes off: each
  // would be served to every client as the newest draw.
  const SlotText tomorrow = textOf({addDays(beijingFromUnix(now).date, 1), 1});
  // The first slot after ten minutes from now, far enough ahead to count as not due.
  const SlotText soon = textOf(firstSlotAfter(now + 600));
  // The latest slot at or before now, which is due and must be accepted.
  const SlotText due = textOf(latestSlotAt(now));
  for (const SlotText& ahead : {tomorrow, soon, textOf({CivilDate{2062, 12, 11}, 41})}) {
    const Outcome refused = run({"add", ahead.prefix, ahead.issue, "2,5,6", "--db", db_});
    EXPECT_EQ(refused.code, 1) << ahead.prefix << ahead.issue;
    EXPECT_NE(refused.err.find(ahead.prefix + "-" + ahead.issue + " (" + ahead.time + ") is not due yet"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--allow-future"), std::string::npos) << refused.err;
  }
  // The refused adds must not even create the database.
  EXPECT_FALSE(std::filesystem::exists(db_));
  const Outcome added = run({"add", due.prefix, due.issue, "1,1,1", "--db", db_});
  EXPECT_EQ(added.code, 0) << added.err;
  const Outcome allowed = run({"add", tomorrow.prefix, tomorrow.issue, "1,2,3", "--db", db_, "--allow-future"});
  EXPECT_EQ(allowed.code, 0) << allowed.err;
  // The header and the two accepted rows make three lines.
  EXPECT_EQ(occurrences(run({"export", "--db", db_}).out, "\n"), 3u);

  // Import checks every row, and takes none of them when one is not due.
  const auto row = [](const SlotText& slot, const std::string& time) {
    return slot.prefix + "," + slot.issue + "," + time + ",1,2,3\n";
  };
  const std::string header = "prefix,issue,draw_time,dice1,dice2,dice3\n";
  const SlotText past = textOf({CivilDate{2026, 12, 11}, 41});
  struct Case {
    std::string csv;
    std::string named;
  } cases[] = {
      {header + row(past, past.time) + row(tomorrow, tomorrow.time), tomorrow.prefix + "-" + tomorrow.issue},
      {header + row(soon, soon.time), soon.prefix + "-" + soon.issue + " " + soon.time},
  };
  for (const auto& c : cases) {
    // A fresh database for each case, removed again at the end, so one case's allowed import never
    // meets another's rows.
    const std::string db = dir_.file("import.db");
    const Outcome refused = run({"import", write("future.csv", c.csv), "--db", db});
    EXPECT_EQ(refused.code, 1);
    // The first case holds one past row and one future row, and neither is taken; the message
    // names the row that is not due.
    EXPECT_NE(refused.err.find("nothing imported: 1 draw is not due yet"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.named), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--allow-future"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(db));
    const Outcome allowed = run({"import", write("future.csv", c.csv), "--db", db, "--allow-future"});
    EXPECT_EQ(allowed.code, 0) << allowed.err;
    std::filesystem::remove(db);
  }
  // A file whose only row is due imports without the flag.
  EXPECT_EQ(run({"import", write("due.csv", header + row(due, due.time)), "--db", dir_.file("due.db")}).code, 0);
}

TEST_F(CommandLineTest, RemoveShowsTheDrawAndTakesItBack) {
  ASSERT_EQ(run({"import",
                 write("in.csv",
                       "prefix,issue,draw_time,dice1,dice2,dice3\n"
                       "20261211,040,2026-12-11 15:10:00,1,1,1\n"
                       "20261211,041,2026-12-11 15:20:00,2,5,6\n"),
                 "--db", db_})
                .code,
            0);
  // "41" is padded as in add; the report shows the draw before taking it, then the newest draw
  // left.
  const Outcome removed = run({"remove", "20261211", "41", "--db", db_});
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_EQ(removed.out,
            "removing 20261211-041 2026-12-11 15:20:00 2,5,6 (sum 13)\n"
            "removed; the newest stored draw is now 20261211-040 2026-12-11 15:10:00\n");
  const Outcome again = run({"remove", "20261211", "041", "--db", db_});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("no draw 20261211-041 in " + db_), std::string::npos) << again.err;
  // remove on a database that does not exist fails with 1 and must not create it.
  const Outcome missing = run({"remove", "20261211", "040", "--db", dir_.file("missing.db")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no database"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("missing.db")));
}

TEST_F(CommandLineTest, ExportOnlyReads) {
  // export must never create a database where none was.
  const Outcome absent = run({"export", "--db", dir_.file("absent.db")});
  EXPECT_EQ(absent.code, 1);
  EXPECT_NE(absent.err.find("cannot read database"), std::string::npos) << absent.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("absent.db")));

  // A file that is not a database is refused with 1.
  const Outcome notDraws = run({"export", "--db", write("notes.txt", "not a database")});
  EXPECT_EQ(notDraws.code, 1);

  // A read-only copy in a read-only folder, as a backup on a read-only medium is.
  ASSERT_EQ(run({"add", "20261211", "041", "2,5,6", "--db", db_}).code, 0);
  const std::string folder = dir_.file("backup");
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(db_, folder + "/draws.db");
  ::chmod((folder + "/draws.db").c_str(), 0444);
  ::chmod(folder.c_str(), 0555);
  // The export runs against a read-only file in a read-only folder, and the folder is made
  // writable again as soon as it returns, before any check.
  const Outcome exported = run({"export", "--db", folder + "/draws.db"});
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, "prefix,issue,draw_time,dice1,dice2,dice3\n20261211,041,2026-12-11 15:20:00,2,5,6\n");
  // The file itself is untouched.  (Run as root, the folder's mode does not stop SQLite's
  // shared-memory index beside it; for anyone else the folder stays as it was.)
  std::ifstream original(db_, std::ios::binary), copy(folder + "/draws.db", std::ios::binary);
  // The copy's bytes must equal the original's, so the export wrote nothing into it.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}),
            std::string(std::istreambuf_iterator<char>(original), {}));
}

// The secret file is made with mode 0600 when absent and read back unchanged on the next call,
// with created telling the two apart.
TEST(KeySecretFile, MadeOwnerOnlyWhenMissingThenReused) {
  test::TempDir dir;
  const std::string path = dir.file("secret");
  std::string secret, again, warning, error;
  bool created = false;
  ASSERT_TRUE(loadOrCreateKeySecret(path, secret, created, warning, error)) << error;
  EXPECT_TRUE(created);
  // A new secret is 64 characters long.
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(warning, "");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(loadOrCreateKeySecret(path, again, created, warning, error)) << error;
  EXPECT_FALSE(created);
  EXPECT_EQ(again, secret);
  // makeKeySecret yields a new value, not the stored one.
  EXPECT_NE(makeKeySecret(), secret);

  ::chmod(path.c_str(), 0644);
  // A file others may read still loads, but with a warning rather than an error.
  ASSERT_TRUE(loadOrCreateKeySecret(path, again, created, warning, error));
  EXPECT_NE(warning.find("may be read or changed by other users"), std::string::npos);

  std::ofstream(dir.file("short")) << "tooshort\n";
  // A file too short to hold a secret is refused rather than replaced.
  EXPECT_FALSE(loadOrCreateKeySecret(dir.file("short"), again, created, warning, error));
  EXPECT_NE(error.find("holds no usable secret"), std::string::npos) << error;
  // A path whose folder does not exist cannot be created, and the error says so.
  EXPECT_FALSE(loadOrCreateKeySecret(dir.file("no/such/folder/secret"), again, created, warning, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace k3::drawd
