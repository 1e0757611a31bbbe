/*
 * Runs the DrawStore interface against SQLite and PostgreSQL through one parameterized fixture,
 * then adds tests that only one backend supports. Each test gets a fresh temporary directory and a
 * TestStore built from the parameter. open() returns a new connection on every call, so a test
 * that opens twice acts like two processes sharing one database. The shared tests check ordering,
 * how official and simulated draws take precedence, all-or-nothing batches, seeing commits made by
 * other connections, and read-only opens. The PostgreSQL-only subclass adds the feeder lock and
 * reconnecting after the server ends the session.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "service/store/DrawStore.h"
#include "service/store/PostgresDrawStore.h"
#include "tests/service/StoreTestSupport.h"

namespace k3::drawd {
namespace {

using test::makeDraw;
using test::StoreKind;

class DrawStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Every call opens an independent connection to the same location. A store opened here and one
  // opened later see each other only through committed data.
  std::unique_ptr<DrawStore> open() { return store_.open(); }
  // Declared before store_ because store_ is built from a reference to it. Members are initialized
  // in declaration order, so swapping the two would hand store_ an unconstructed directory.
  test::TempDir dir_;
  test::TestStore store_{GetParam(), dir_};
};

// The issue numbers 2, 10 and 1 are put in mixed order, so a textual sort would rank "10" between
// "1" and "2". The expected lists prove the sort is numeric and that issueText pads each number to
// three digits.
TEST_P(DrawStoreTest, OrdersByPrefixThenIssue) {
  auto store = open();
  ASSERT_TRUE(store->putAll({makeDraw("20261211", 2, {1, 1, 1}), makeDraw("20261210", 82, {2, 2, 2}),
                             makeDraw("20261211", 10, {3, 3, 3}), makeDraw("20261211", 1, {4, 4, 4})},
                            DrawSource::kImported));
  std::vector<std::string> order;
  for (const Draw& draw : store->newest(3)) order.push_back(draw.prefix + "-" + draw.issueText());
  // newest(3) runs newest first: within the larger prefix, issue 10 comes before issue 2, and the
  // draw with the smaller prefix is cut off by the limit.
  EXPECT_EQ(order, (std::vector<std::string>{"20261211-010", "20261211-002", "20261211-001"}));
  order.clear();
  for (const Draw& draw : store->all()) order.push_back(draw.prefix + "-" + draw.issueText());
  // all() runs oldest first. The draw with issue 82 comes before issue 1 because the prefix is
  // compared before the issue.
  EXPECT_EQ(order, (std::vector<std::string>{"20261210-082", "20261211-001", "20261211-002", "20261211-010"}));
  EXPECT_EQ(store->count(), 4);
}

// Every put here returns true, even when nothing changes. The dice that find() returns show which
// write won.
TEST_P(DrawStoreTest, SimulatedDrawsNeverReplaceAndOfficialOnesDo) {
  auto store = open();
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {1, 2, 3}), DrawSource::kSimulated));
  // A second simulated draw for an existing key is accepted but ignored, so the first dice stay.
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {4, 4, 4}), DrawSource::kSimulated));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{1, 2, 3}));
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{2, 5, 6}));
  // Once an official draw holds the key, a simulated one cannot overwrite it.
  ASSERT_TRUE(store->put(makeDraw("20261211", 41, {6, 6, 6}), DrawSource::kSimulated));
  EXPECT_EQ(store->find("20261211", 41)->dice, (std::array<int, 3>{2, 5, 6}));
  // All four puts used one key, so only one row exists.
  EXPECT_EQ(store->count(), 1);
  EXPECT_FALSE(store->find("20261211", 42));
  ASSERT_TRUE(store->remove("20261211", 41));
  EXPECT_FALSE(store->find("20261211", 41));
  EXPECT_TRUE(store->remove("20261211", 41));  // already gone: no failure
}

TEST_P(DrawStoreTest, PutAllIsAllOrNothing) {
  auto store = open();
  ASSERT_TRUE(store->put(makeDraw("20261211", 1, {1, 2, 3}), DrawSource::kOfficial));
  Draw bad = makeDraw("20261211", 3, {1, 2, 3});
  bad.dice[1] = 9;  // the table refuses it
  // The first draw of the batch is valid, yet it must not remain once the second is refused: the
  // count stays at 1.
  EXPECT_FALSE(store->putAll({makeDraw("20261211", 2, {1, 2, 3}), bad}, DrawSource::kImported));
  EXPECT_FALSE(store->lastError().empty());
  EXPECT_EQ(store->count(), 1);
  // The store is usable after the failure.
  EXPECT_TRUE(store->put(makeDraw("20261211", 2, {1, 2, 3}), DrawSource::kOfficial));
  EXPECT_EQ(store->count(), 2);
  EXPECT_EQ(store->all().size(), 2u);
  EXPECT_TRUE(store->lastError().empty());
}

// Two connections model the server and a separate operator command. The inner scope closes the
// operator's connection before the server polls for the change.
TEST_P(DrawStoreTest, SeesCommitsOfOtherConnectionsAndKeepsDataAcrossOpens) {
  auto server = open();
  const auto before = server->dataVersion();
  EXPECT_GE(before, 0);
  {
    auto operatorCommand = open();
    ASSERT_TRUE(operatorCommand->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  }
  // PostgreSQL announces the commit a moment later.
  auto version = server->dataVersion();
  // Polls dataVersion up to 100 times at 10 ms, about one second in all, until it differs from the
  // value read before the commit.
  for (int i = 0; i < 100 && version == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    version = server->dataVersion();
  }
  EXPECT_NE(version, before);
  EXPECT_EQ(server->newest(1).front(), makeDraw("20261211", 41, {2, 5, 6}));
  // A freshly opened connection counts the row, so the data outlived the connection that wrote it.
  EXPECT_EQ(open()->count(), 1);
}

TEST_P(DrawStoreTest, ReadOnlyOpenReadsAndNeverWrites) {
  ASSERT_TRUE(open()->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  std::string error;
  // location() is the same file path or URI that the writable store uses.
  auto reader = DrawStore::openReadOnly(store_.location(), error);
  ASSERT_TRUE(reader) << error;
  EXPECT_EQ(reader->all(), (std::vector<Draw>{makeDraw("20261211", 41, {2, 5, 6})}));
  // The write is refused, and the count checked through a writable connection afterwards shows
  // nothing slipped through.
  EXPECT_FALSE(reader->put(makeDraw("20261211", 42, {1, 1, 1}), DrawSource::kOfficial));
  EXPECT_EQ(open()->count(), 1);
}

// storeKindName supplies the suffix that tells the two instantiations apart in test names.
INSTANTIATE_TEST_SUITE_P(Sqlite, DrawStoreTest, ::testing::Values(StoreKind::kSqlite), test::storeKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, DrawStoreTest, ::testing::Values(StoreKind::kPostgres), test::storeKindName);

TEST(SqliteDrawStoreTest, ReportsAnUnusableFile) {
  test::TempDir dir;
  std::string error;
  // The parent folder does not exist, so the database file cannot be created.
  EXPECT_FALSE(DrawStore::open(dir.file("no such folder/draws.db"), error));
  EXPECT_NE(error.find("cannot open database"), std::string::npos);
  {
    std::ofstream notADatabase(dir.file("text.db"));
    notADatabase << "this is not a database, but a text file long enough to have a header of sorts";
  }
  // The file exists but holds plain text, so opening it must fail with some message.
  EXPECT_FALSE(DrawStore::open(dir.file("text.db"), error));
  EXPECT_FALSE(error.empty());
}

TEST(PostgresDrawStoreTest, TellsAUriFromAFileAndReportsAnUnreachableServer) {
  // Only a string that begins with the scheme counts as a URI. One with "./" in front is a
  // relative file name.
  EXPECT_TRUE(DrawStore::isPostgresUri("postgresql://k3@db.example:5432/draws"));
  EXPECT_TRUE(DrawStore::isPostgresUri("postgres://"));
  EXPECT_FALSE(DrawStore::isPostgresUri("draws.db"));
  EXPECT_FALSE(DrawStore::isPostgresUri("./postgresql://draws.db"));
  std::string error;
  // Port 1 on loopback: nobody listens, the refusal is at once.
  EXPECT_FALSE(DrawStore::open("postgresql://k3@127.0.0.1:1/draws", error));
  // The error names the backend, so an operator can tell a failed network connection from a failed
  // file open.
  EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
}

// What only the shared store does: the feeder lock across machines, and a connection that
// goes away and comes back.
class PostgresStoreTest : public DrawStoreTest {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from a void
  // function. A failure here returns a null store, and the caller's first use of it crashes the
  // test.
  std::unique_ptr<PostgresDrawStore> openPostgres() {
    std::string error;
    auto store = PostgresDrawStore::open(store_.location(), false, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
};

// Both sessions run in this test process, so the refusal must name this process's pid.
TEST_P(PostgresStoreTest, OneFeederAndTheRefusalNamesTheHolder) {
  auto first = openPostgres(), second = openPostgres();
  std::string error;
  ASSERT_TRUE(first->takeFeederLock(error)) << error;
  EXPECT_FALSE(second->takeFeederLock(error));
  // The refusal names the holder and points at the --no-simulate option.
  EXPECT_NE(error.find("k3drawd feeder on "), std::string::npos) << error;
  EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
  EXPECT_NE(error.find("--no-simulate"), std::string::npos) << error;
  // The second may not write simulated draws, but official ones.
  EXPECT_FALSE(second->put(makeDraw("20261211", 1, {1, 1, 1}), DrawSource::kSimulated));
  EXPECT_TRUE(second->put(makeDraw("20261211", 2, {1, 1, 1}), DrawSource::kOfficial));
  // The key of issue 1 is still free because the refused write left nothing behind.
  EXPECT_TRUE(first->put(makeDraw("20261211", 1, {1, 1, 1}), DrawSource::kSimulated));
  first.reset();  // the lock goes with the session, as soon as the server has seen it end
  bool taken = second->takeFeederLock(error);
  // Retries about once every 10 ms for up to about a second, until the server has noticed the
  // first session ended.
  for (int i = 0; i < 100 && !taken; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    taken = second->takeFeederLock(error);
  }
  EXPECT_TRUE(taken) << error;
}

// Starts by holding the feeder lock, so the test can check later that the lock comes back with the
// reconnected session.
TEST_P(PostgresStoreTest, ALostConnectionIsMadeAgainAndWhatChangedIsReadAgain) {
  auto store = openPostgres();
  std::string error;
  ASSERT_TRUE(store->takeFeederLock(error)) << error;
  const auto before = store->dataVersion();
  // Ends every other session on the current database, including the one behind store and with it
  // the feeder lock.
  ASSERT_TRUE(test::runPostgres(store_.location(),
                                "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
  // The write goes through a fresh connection while store is still disconnected.
  ASSERT_TRUE(open()->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial));
  // Unreachable until the connection is made again, then a new version: read everything again.
  std::int64_t version = store->dataVersion();
  // A negative version means the store cannot reach the server yet. The loop waits up to about
  // three seconds for a positive version that differs from the one before.
  for (int i = 0; i < 300 && (version < 0 || version == before); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    version = store->dataVersion();
  }
  EXPECT_GT(version, before);
  EXPECT_EQ(store->newest(1).front(), makeDraw("20261211", 41, {2, 5, 6}));
  // It holds the feeder lock again.
  EXPECT_TRUE(store->put(makeDraw("20261211", 42, {1, 1, 1}), DrawSource::kSimulated));
  // A second session cannot take the lock, which shows store reacquired it when it reconnected.
  EXPECT_FALSE(openPostgres()->takeFeederLock(error));
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresStoreTest, ::testing::Values(StoreKind::kPostgres), test::storeKindName);

}  // namespace
}  // namespace k3::drawd
