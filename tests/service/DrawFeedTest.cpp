/*
 * Runs DrawFeed against real stores, once on SQLite and once on PostgreSQL through the
 * parameterized fixture. A test builds a feed on a store and a DrawBoard, calls prepare once at a
 * given Beijing time to back-fill and publish the first snapshot, then advances it with step at
 * later times. After each call the test reads what the board shows and what the store holds. Times
 * are built with beijing so schedules can be stated as wall-clock times. UnreachableStore wraps a
 * store to simulate an outage and recovery.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "service/draws/DrawFeed.h"
#include "tests/service/StoreTestSupport.h"

namespace k3::drawd {
namespace {

using test::makeDraw;

// Converts a Beijing wall-clock time to Unix seconds, so each test's schedule reads as the
// timetable does.
std::int64_t beijing(int y, int mo, int d, int h, int mi, int s = 0) { return unixFromBeijing({{y, mo, d}, h, mi, s}); }

// On each store; the tests that need several databases use SQLite files.
class DrawFeedTest : public ::testing::TestWithParam<test::StoreKind> {
 protected:
  // Creates the test store for the parameter's kind on first use; each later call opens a further
  // connection to the same database, as another process would.
  std::unique_ptr<DrawStore> open() {
    if (!store_) store_ = std::make_unique<test::TestStore>(GetParam(), dir_);
    return store_->open();
  }
  std::unique_ptr<DrawStore> openFile(const std::string& name) {
    std::string error;
    auto store = DrawStore::open(dir_.file(name), error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  // Runs prepare, fails the test on error, and returns the snapshot it published to the board.
  std::shared_ptr<const DrawSnapshot> prepared(DrawFeed& feed, std::int64_t now) {
    std::string error;
    EXPECT_TRUE(feed.prepare(now, error)) << error;
    return board_.current();
  }
  // Ten seconds between draws only matters in accelerated mode; the seed decides the simulated
  // dice.
  FeedOptions seeded(SimulationMode mode, std::uint64_t seed = 7) {
    FeedOptions options;
    options.mode = mode;
    options.seed = seed;
    options.drawEverySeconds = 10;
    return options;
  }
  test::TempDir dir_;
  std::unique_ptr<test::TestStore> store_;
  DrawBoard board_;
};

// At 15:25, yesterday's 82 issues and today's 001 to 041 (15:20) have been drawn, giving 123.
// Issue 042 at 15:30 is announced next.
TEST_P(DrawFeedTest, ScheduleBackFillsYesterdayAndTodaySoFar) {
  auto store = open();
  DrawFeed feed(*store, board_, seeded(SimulationMode::kSchedule));
  const auto snapshot = prepared(feed, beijing(2026, 12, 11, 15, 25));
  EXPECT_EQ(store->count(), 82 + 41);
  EXPECT_EQ(store->all().front().prefix + store->all().front().issueText(), "20261210001");
  EXPECT_EQ(snapshot->newestIssue, "20261211041");
  EXPECT_EQ(snapshot->recent.front().drawTime, "2026-12-11 15:20:00");
  ASSERT_TRUE(snapshot->next);
  EXPECT_EQ(snapshot->next->issue, "042");
  EXPECT_EQ(snapshot->next->drawTime, "2026-12-11 15:30:00");
  for (const Draw& draw : store->all()) {
    for (int die : draw.dice) ASSERT_TRUE(die >= 1 && die <= 6);
  }
}

// At 07:00 no draw of the day is due, so only the previous day's 82 are made, and the next draw is
// the first of the day.
TEST_P(DrawFeedTest, BeforeTheFirstDrawYesterdayAloneIsAFullHistory) {
  auto store = open();
  DrawFeed feed(*store, board_, seeded(SimulationMode::kSchedule));
  const auto snapshot = prepared(feed, beijing(2026, 12, 11, 7, 0));
  EXPECT_EQ(store->count(), 82);
  EXPECT_EQ(snapshot->newestIssue, "20261210082");
  EXPECT_EQ(snapshot->next->prefix + snapshot->next->issue + " " + snapshot->next->drawTime,
            "20261211001 2026-12-11 08:40:00");
}

// The early feed makes some of today's draws at prepare and the rest through step, while the late
// one back-fills them all at once. Identical stores show that the dice depend on the seed and the
// issue, not on when they are made.
TEST_F(DrawFeedTest, SameSeedSameDicePerIssueWhenEverMade) {
  auto first = openFile("a.db"), second = openFile("b.db"), other = openFile("c.db");
  DrawBoard secondBoard, otherBoard;
  DrawFeed early(*first, board_, seeded(SimulationMode::kSchedule, 42));
  DrawFeed late(*second, secondBoard, seeded(SimulationMode::kSchedule, 42));
  DrawFeed different(*other, otherBoard, seeded(SimulationMode::kSchedule, 43));
  prepared(early, beijing(2026, 12, 11, 9, 0));
  std::string error;
  ASSERT_TRUE(late.prepare(beijing(2026, 12, 11, 20, 0), error));
  ASSERT_TRUE(different.prepare(beijing(2026, 12, 11, 9, 0), error));
  early.step(beijing(2026, 12, 11, 20, 0));
  EXPECT_EQ(first->all(), second->all());
  EXPECT_NE(first->newest(50), other->newest(50));
}

// At 22:09:59 issue 082 is not yet due; at 22:10 it is, and the next draw moves to the following
// morning.
TEST_P(DrawFeedTest, StepMakesEachDrawOnItsSecondAcrossMidnight) {
  auto store = open();
  DrawFeed feed(*store, board_, seeded(SimulationMode::kSchedule));
  prepared(feed, beijing(2026, 12, 11, 22, 5));
  EXPECT_EQ(feed.nextDueUnix(), beijing(2026, 12, 11, 22, 10));
  feed.step(beijing(2026, 12, 11, 22, 9, 59));
  EXPECT_EQ(board_.current()->newestIssue, "20261211081");
  feed.step(beijing(2026, 12, 11, 22, 10));
  EXPECT_EQ(board_.current()->newestIssue, "20261211082");
  EXPECT_EQ(board_.current()->next->drawTime, "2026-12-12 08:40:00");
  feed.step(beijing(2026, 12, 12, 8, 50, 30));  // two due at once: both made
  EXPECT_EQ(board_.current()->newestIssue, "20261212002");
  EXPECT_TRUE(store->find("20261212", 1));
  // The last field of the board text is the next draw's time, so after 001 and 002 it shows 09:00.
  EXPECT_EQ(board_.current()->newestDrawText.substr(board_.current()->newestDrawText.rfind("| |") + 3),
            "2026-12-12 09:00:00");
}

// An official result stored before the feed starts is kept when the simulator reaches that issue,
// and it is what the board shows.
TEST_P(DrawFeedTest, OfficialResultsWinOverTheSimulator) {
  auto store = open();
  ASSERT_TRUE(store->put(makeDraw("20261211", 42, {2, 5, 6}), DrawSource::kOfficial));
  DrawFeed feed(*store, board_, seeded(SimulationMode::kSchedule));
  prepared(feed, beijing(2026, 12, 11, 15, 25));
  feed.step(beijing(2026, 12, 11, 15, 30));
  EXPECT_EQ(store->find("20261211", 42)->dice, (std::array<int, 3>{2, 5, 6}));
  EXPECT_EQ(board_.current()->recent.front().dice, (std::array<int, 3>{2, 5, 6}));
}

// In off mode nothing is simulated and no next draw is due. The feed only publishes what another
// connection writes, and the board's version stays the same while nothing changes.
TEST_P(DrawFeedTest, PicksUpResultsAddedByAnotherProcess) {
  auto store = open();
  DrawFeed feed(*store, board_, seeded(SimulationMode::kOff));
  const auto empty = prepared(feed, beijing(2026, 12, 11, 15, 25));
  EXPECT_TRUE(empty->recent.empty());
  EXPECT_EQ(empty->newestIssue, "");
  EXPECT_FALSE(feed.nextDueUnix());
  const auto version = board_.version();
  feed.step(beijing(2026, 12, 11, 15, 26));
  EXPECT_EQ(board_.version(), version);  // nothing changed, nothing published
  open()->put(makeDraw("20261211", 41, {2, 5, 6}), DrawSource::kOfficial);
  // PostgreSQL announces the commit to the other session a moment later.
  for (int i = 0; i < 100 && board_.current()->newestIssue.empty(); ++i) {
    // Retries for up to about a second, without sleeping before the first try.
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    feed.step(beijing(2026, 12, 11, 15, 27));
  }
  EXPECT_EQ(board_.current()->newestIssue, "20261211041");
  // The board text joins the draw's fields, its dice sum (2+5+6=13) and the next draw, using "| |"
  // as separator.
  EXPECT_EQ(board_.current()->newestDrawText,
            "20261211| |041| |2026-12-11 15:20:00| |2,5,6| |13| |20261211| |042| |2026-12-11 15:30:00");
}

// Accelerated mode fills issues 001 to 060 at once and then makes one draw every drawEverySeconds
// from the prepare time.
TEST_P(DrawFeedTest, AcceleratedModeFillsSixtyAndThenDrawsEveryFewSeconds) {
  auto store = open();
  DrawFeed feed(*store, board_, seeded(SimulationMode::kAccelerated));
  const std::int64_t start = beijing(2026, 12, 11, 15, 25, 3);
  const auto snapshot = prepared(feed, start);
  ASSERT_EQ(store->count(), 60);
  EXPECT_EQ(snapshot->newestIssue, "20261211060");
  // Draws carry their issue's time in the timetable, so that the history exports and imports
  // like a real one; only the announced next draw keeps the clock's time, for the countdown.
  EXPECT_EQ(snapshot->recent.front().drawTime, "2026-12-11 18:30:00");
  EXPECT_EQ(snapshot->recent.back().drawTime, "2026-12-11 08:40:00");
  EXPECT_EQ(snapshot->next->issue, "061");
  // The next draw is announced at the start time plus ten seconds, which is 15:25:13.
  EXPECT_EQ(snapshot->next->drawTime, "2026-12-11 15:25:13");

  // At 25 seconds, draws fell due at 13 and 23 seconds, so 061 and 062 are made and 063 is
  // announced for 15:25:33.
  feed.step(start + 25);
  EXPECT_EQ(board_.current()->newestIssue, "20261211062");
  EXPECT_EQ(board_.current()->recent.front().drawTime, "2026-12-11 18:50:00");
  EXPECT_EQ(board_.current()->next->drawTime, "2026-12-11 15:25:33");

  // By 230 seconds, 23 draws fell due after 060; the 23rd would be 083, so it becomes 001 of the
  // next day.
  feed.step(start + 230);  // past 082: a new day's prefix
  EXPECT_EQ(board_.current()->newestIssue, "20261212001");
  EXPECT_EQ(board_.current()->recent.front().drawTime, "2026-12-12 08:40:00");
  EXPECT_EQ(board_.current()->next->prefix + board_.current()->next->issue, "20261212002");

  // A restart keeps the history and goes on from it.
  DrawBoard board;
  DrawFeed restarted(*store, board, seeded(SimulationMode::kAccelerated));
  std::string error;
  // The history in the store is found again, so the restarted feed announces 002 instead of
  // filling a new sixty.
  ASSERT_TRUE(restarted.prepare(start + 1000, error));
  EXPECT_EQ(board.current()->newestIssue, "20261212001");
  EXPECT_EQ(board.current()->next->issue, "002");
}

// A store that can be taken away, as a database server goes down and comes back.
class UnreachableStore : public DrawStore {
 public:
  explicit UnreachableStore(DrawStore& inner) : inner_(inner) {}
  // While set, every call fails, returning an empty or failing value and leaving an error message.
  bool down = false;

  bool put(const Draw& draw, DrawSource source) override { return !fail() && inner_.put(draw, source); }
  bool putAll(const std::vector<Draw>& draws, DrawSource source) override {
    return !fail() && inner_.putAll(draws, source);
  }
  bool remove(const std::string& prefix, int issue) override { return !fail() && inner_.remove(prefix, issue); }
  std::vector<Draw> newest(int limit) override { return fail() ? std::vector<Draw>{} : inner_.newest(limit); }
  std::vector<Draw> all() override { return fail() ? std::vector<Draw>{} : inner_.all(); }
  std::optional<Draw> find(const std::string& prefix, int issue) override {
    return fail() ? std::nullopt : inner_.find(prefix, issue);
  }
  std::int64_t count() override { return fail() ? 0 : inner_.count(); }
  // A data version of -1 stands for a failed query while the server is down.
  std::int64_t dataVersion() override { return fail() ? -1 : inner_.dataVersion(); }

 private:
  // Sets the error text on each call, and clears it when up, so the feed sees the state of the
  // latest call.
  bool fail() {
    lastError_ = down ? "server closed the connection unexpectedly" : "";
    return down;
  }
  DrawStore& inner_;
};

TEST_P(DrawFeedTest, WhileTheStoreIsAwayTheSnapshotStaysAndTheDrawsMadeAreStoredWhenItIsBack) {
  auto inner = open();
  UnreachableStore store(*inner);
  std::vector<std::string> log;
  // The log callback collects the feed's messages so the test can count how often the outage was
  // reported.
  DrawFeed feed(store, board_, seeded(SimulationMode::kAccelerated), [&](const std::string& line) { log.push_back(line); });
  const std::int64_t start = beijing(2026, 12, 11, 15, 25, 3);
  prepared(feed, start);
  const auto before = board_.current();
  ASSERT_EQ(before->newestIssue, "20261211060");

  store.down = true;
  // Draws 061 and 062 fall due during the outage and cannot be stored yet.
  for (int second = 1; second <= 25; ++second) feed.step(start + second);  // 061 and 062 fall due
  EXPECT_EQ(board_.current(), before);  // answered from the snapshot, never an empty one
  const auto unreachable = std::count_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("database unreachable") != std::string::npos;
  });
  EXPECT_EQ(unreachable, 1);  // said once, not every second

  store.down = false;
  feed.step(start + 26);
  // The first step after recovery stores the draws that fell due while the store was down, and
  // publishes them.
  EXPECT_EQ(board_.current()->newestIssue, "20261211062");
  ASSERT_TRUE(inner->find("20261211", 61));
  ASSERT_TRUE(inner->find("20261211", 62));
  // The dice are the seed's for those issues, as a feeder that never lost its store makes them.
  DrawBoard otherBoard;
  auto other = openFile("other.db");
  // A second feed with the same seed and mode, on a store that never went down, serves as the
  // reference.
  DrawFeed uninterrupted(*other, otherBoard, seeded(SimulationMode::kAccelerated));
  std::string error;
  ASSERT_TRUE(uninterrupted.prepare(start, error));
  uninterrupted.step(start + 26);
  EXPECT_EQ(inner->all(), other->all());
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& line) { return line.find("reachable again") != std::string::npos; }),
            log.end());
}

// Every TEST_P runs once per store kind, named by storeKindName.
INSTANTIATE_TEST_SUITE_P(Sqlite, DrawFeedTest, ::testing::Values(test::StoreKind::kSqlite), test::storeKindName);
INSTANTIATE_TEST_SUITE_P(Postgres, DrawFeedTest, ::testing::Values(test::StoreKind::kPostgres), test::storeKindName);

}  // namespace
}  // namespace k3::drawd
