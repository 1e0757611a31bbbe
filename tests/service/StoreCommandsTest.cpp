#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "service/CommandLine.h"
#include "tests/service/StoreTestSupport.h"

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;
using test::StoreKind;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = runCommandLine(args, out, err, [] {});
  return {code, out.str(), err.str()};
}

constexpr const char* kHistory =
    "prefix,issue,draw_time,dice1,dice2,dice3\n"
    "20261210,082,2026-12-10 22:10:00,6,6,6\n"
    "20261211,001,2026-12-11 08:40:00,1,2,3\n"
    "20261211,002,2026-12-11 08:50:00,4,1,2\n"
    "20261211,041,2026-12-11 15:20:00,2,5,6\n";

// The commands an operator runs, on each store.
class StoreCommandsTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  test::TempDir dir_;
  test::TestStore store_{GetParam(), dir_};
  const std::string db_ = store_.location();
};

TEST_P(StoreCommandsTest, ImportAddRemoveAndExport) {
  const Outcome imported = run({"import", write("in.csv", kHistory), "--db", db_});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 4 draws\n");
  const Outcome added = run({"add", "20261211", "002", "3,3,1", "--db", db_});
  EXPECT_EQ(added.code, 0) << added.err;
  const Outcome removed = run({"remove", "20261211", "41", "--db", db_});
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_EQ(removed.out,
            "removing 20261211-041 2026-12-11 15:20:00 2,5,6 (sum 13)\n"
            "removed; the newest stored draw is now 20261211-002 2026-12-11 08:50:00\n");
  const Outcome again = run({"remove", "20261211", "41", "--db", db_});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("no draw 20261211-041 in "), std::string::npos) << again.err;
  const Outcome exported = run({"export", "--db", db_});
  EXPECT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "prefix,issue,draw_time,dice1,dice2,dice3\n"
            "20261210,082,2026-12-10 22:10:00,6,6,6\n"
            "20261211,001,2026-12-11 08:40:00,1,2,3\n"
            "20261211,002,2026-12-11 08:50:00,3,3,1\n");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreCommandsTest, ::testing::Values(StoreKind::kSqlite), test::storeKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, StoreCommandsTest, ::testing::Values(StoreKind::kPostgres), test::storeKindName);

class PostgresCommandsTest : public StoreCommandsTest {};

// Moving between the stores loses nothing: the export of one imports into the other, and the
// other's export is the same bytes.
TEST_P(PostgresCommandsTest, ExportOfOneStoreImportsIntoTheOtherByteForByte) {
  const std::string sqlite = dir_.file("one.db"), sqliteAgain = dir_.file("again.db");
  ASSERT_EQ(run({"import", write("in.csv", kHistory), "--db", sqlite}).code, 0);
  const Outcome fromSqlite = run({"export", "--db", sqlite});
  ASSERT_EQ(fromSqlite.code, 0) << fromSqlite.err;
  const Outcome intoPostgres = run({"import", write("from-sqlite.csv", fromSqlite.out), "--db", db_});
  ASSERT_EQ(intoPostgres.code, 0) << intoPostgres.err;
  const Outcome fromPostgres = run({"export", "--db", db_});
  ASSERT_EQ(fromPostgres.code, 0) << fromPostgres.err;
  EXPECT_EQ(fromPostgres.out, fromSqlite.out);
  ASSERT_EQ(run({"import", write("from-postgres.csv", fromPostgres.out), "--db", sqliteAgain}).code, 0);
  EXPECT_EQ(run({"export", "--db", sqliteAgain}).out, fromSqlite.out);
}

TEST_P(PostgresCommandsTest, ASecondSimulatingServeIsRefusedNamingTheHolder) {
  std::promise<void> shutdown;
  std::ostringstream out, err;
  auto served = std::async(std::launch::async, [&] {
    return runCommandLine({"serve", "--listen", "127.0.0.1:0", "--db", db_, "--seed", "3", "--draw-every", "60"}, out,
                          err, [&] { shutdown.get_future().wait(); });
  });
  // Started once its history is stored.
  for (int i = 0; i < 200 && run({"export", "--db", db_}).out.size() < 41u + 60 * 39; ++i)
    std::this_thread::sleep_for(20ms);
  const Outcome second = run({"serve", "--listen", "127.0.0.1:0", "--db", db_, "--draw-every", "60"});
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find("k3drawd feeder on "), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("--no-simulate"), std::string::npos) << second.err;
  shutdown.set_value();
  EXPECT_EQ(served.get(), 0) << err.str();
  EXPECT_EQ(run({"export", "--db", db_}).out.size(), 41u + 60 * 39);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresCommandsTest, ::testing::Values(StoreKind::kPostgres), test::storeKindName);

TEST(StoreCommands, AnUnreachablePostgresIsAClearErrorOfEveryCommand) {
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"export"}, {"add", "20261211", "1", "1,2,3"}, {"remove", "20261211", "1"}}) {
    std::vector<std::string> args = command;
    args.insert(args.end(), {"--db", "postgresql://k3:secret@127.0.0.1:1/draws"});
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.code, 1) << command.front();
    EXPECT_NE(outcome.err.find("cannot connect to PostgreSQL"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("secret"), std::string::npos) << outcome.err;
  }
}

// A mistyped URI must not become a SQLite file of that name beside the operator.
TEST(StoreCommands, AMistypedPostgresUriIsRefusedAndCreatesNoFile) {
  for (const std::string db :
       {"postgresql:", "postgres:/draws", "PostgreSQL://k3@127.0.0.1:1/draws", "postgresql:draws"}) {
    const Outcome outcome = run({"add", "20261211", "1", "1,2,3", "--db", db});
    EXPECT_EQ(outcome.code, 1) << db;
    EXPECT_NE(outcome.err.find("postgresql://"), std::string::npos) << db << ": " << outcome.err;
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::remove(db, ignored)) << db << " was created as a file";
  }
}

}  // namespace
}  // namespace k3::drawd
