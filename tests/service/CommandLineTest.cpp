#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "service/CommandLine.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = runCommandLine(args, out, err, [] {});
  return {code, out.str(), err.str()};
}

class CommandLineTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempDir dir_;
  std::string db_ = dir_.file("draws.db");
};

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

TEST_F(CommandLineTest, ABadImportReportsLinesAndStoresNothing) {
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
  EXPECT_EQ(run({"export", "--db", db_}).out,
            "prefix,issue,draw_time,dice1,dice2,dice3\n20261211,040,2026-12-11 15:10:00,1,1,1\n");
  EXPECT_EQ(run({"import", dir_.file("missing.csv"), "--db", db_}).code, 1);
}

TEST_F(CommandLineTest, AddRecordsAndReplacesAResult) {
  const Outcome added = run({"add", "20261211", "041", "2,5,6", "--db", db_});
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(added.out, "added 20261211-041 2026-12-11 15:20:00 2,5,6 (sum 13)\n");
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
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"help"}}) {
    const Outcome help = run(args);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Commands:"), std::string::npos);
  }
  for (const char* command : {"serve", "import", "add", "export"}) {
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
      {{"export", "extra"}, "unexpected argument extra"},
      {{"import"}, "expected one FILE"},
  };
  for (const auto& c : cases) {
    const Outcome result = run(c.args);
    EXPECT_EQ(result.code, 2) << c.error;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
  }
}

TEST_F(CommandLineTest, ServeRunsUntilShutdownAndReportsAnAddressInUse) {
  // A port that is free now.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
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
  auto served = std::async(std::launch::async, [&] {
    return runCommandLine({"serve", "--listen", listen, "--db", db_, "--seed", "3", "--draw-every", "60"}, out, err,
                          [&] { shutdown.get_future().wait(); });
  });
  std::optional<test::HttpReply> reply;
  for (int attempt = 0; attempt < 50 && !reply; ++attempt) {
    std::this_thread::sleep_for(20ms);
    test::TestConnection connection(static_cast<std::uint16_t>(port));
    if (connection.connected() && connection.send("GET /newphase HTTP/1.1\r\nHost: x\r\n\r\n")) {
      reply = connection.read();
    }
  }
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body.substr(8), "060");  // sixty draws made at start

  std::ostringstream secondErr;
  std::ostringstream secondOut;
  EXPECT_EQ(runCommandLine({"serve", "--listen", listen, "--db", dir_.file("other.db")}, secondOut, secondErr, [] {}),
            1);
  EXPECT_NE(secondErr.str().find("cannot listen on " + listen), std::string::npos) << secondErr.str();

  shutdown.set_value();
  EXPECT_EQ(served.get(), 0);
  EXPECT_NE(err.str().find("listening on http://" + listen + "/"), std::string::npos) << err.str();
  EXPECT_EQ(run({"export", "--db", db_}).out.size(), 41u + 60 * 39);
}

}  // namespace
}  // namespace k3::drawd
