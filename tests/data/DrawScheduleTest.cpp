#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServerClock.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

using test::FakeDataService;

constexpr std::int64_t k1520 = 1796973600;  // 2026-12-11 15:20:00 in UTC+8
constexpr std::int64_t k1530 = k1520 + 600;
constexpr std::int64_t k1540 = k1530 + 600;
constexpr const char* kDraw042 =
    "20261211| |042| |2026-12-11 15:30:00| |1,3,3| |27| |20261211| |043| |2026-12-11 15:40:00";

class ScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.unix = k1520 + 30;
    ASSERT_TRUE(client.init(FakeDataService::kInitUrl, 1001));
    service.calls.clear();
    exchanges();
  }
  // Network work since the last call of this.
  int exchanges() {
    const int total = static_cast<int>(service.posts.size() + service.gets.size());
    const int since = total - seen_;
    seen_ = total;
    return since;
  }
  void publish(const char* newestIssue, const char* newestDraw) {
    service.newestIssueReply = FakeDataService::ok(newestIssue);
    service.setNewestDraw(newestDraw);
  }

  FakeDataService service;
  test::FakeClock clock;
  DataServiceClient client{service, clock};
  ServerClock serverClock{clock};
  DrawSchedule schedule{serverClock};
  DrawPair pair;

 private:
  int seen_ = 0;
};

TEST_F(ScheduleTest, FirstPollAcceptsTheNewestDraw) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(pair.latest, (DrawRecord{"20261211", "041", "2026-12-11 15:20:00", "2,5,6", 13}));
  EXPECT_EQ(pair.next, (DrawRecord{"20261211", "042", "2026-12-11 15:30:00", "", 0}));
  EXPECT_EQ(schedule.stored().latest, pair.latest);
  EXPECT_EQ(schedule.stored().next, pair.next);
  EXPECT_EQ(schedule.nextDrawTime(), k1530);
  EXPECT_EQ(schedule.remainingText(), "09：30"_gbk);
}

TEST_F(ScheduleTest, PollsAreAtLeastSixSecondsApart) {
  service.newestIssueReply = {};  // no issue yet: the poll ends after reading it
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 1);
  clock.advance(5);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 0);
  clock.advance(1);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 1);
  EXPECT_EQ(service.callCount("newestdraw"), 0);
}

// A clock set back (to the service's time, or by the user) does not hold the polls off for as
// long as it went back.
TEST_F(ScheduleTest, AClockSetBackDoesNotHoldThePollsOff) {
  service.newestIssueReply = {};
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 1);
  serverClock.setServerTime(clock.unix - 300);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 1);
  clock.advance(5);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 0) << "six seconds apart on the clock as it now reads";
}

TEST_F(ScheduleTest, WaitsForTheAnnouncedDrawTimeThenAsksOnlyForTheIssue) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  exchanges();
  clock.unix = k1530 - 1;
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 0);
  EXPECT_EQ(schedule.remainingText(), "00：01"_gbk);

  clock.unix = k1530 + 1;
  EXPECT_EQ(schedule.remainingText(), "");
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));  // the newest issue is still 041
  EXPECT_EQ(exchanges(), 1);
  EXPECT_EQ(service.callCount("newestdraw"), 1);
}

TEST_F(ScheduleTest, NewDrawIsAcceptedOnceAndOnlyOnce) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  publish("20261211042", kDraw042);
  int accepted = 0;
  std::vector<std::string> acceptedIssues;
  for (clock.unix = k1530; clock.unix < k1540 + 60; clock.advance(3)) {
    if (schedule.pollNewDraw(client, pair)) {
      ++accepted;
      acceptedIssues.push_back(pair.latest.issue);
    }
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(acceptedIssues, std::vector<std::string>{"042"});
  EXPECT_EQ(schedule.stored().latest, (DrawRecord{"20261211", "042", "2026-12-11 15:30:00", "1,3,3", 27}));
  EXPECT_EQ(schedule.nextDrawTime(), k1540);
  EXPECT_EQ(service.callCount("newestdraw"), 2);
}

TEST_F(ScheduleTest, NewIssueWithTheOldDrawIsTriedAgainSixSecondsLater) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  clock.unix = k1530;
  service.newestIssueReply = FakeDataService::ok("20261211042");
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(schedule.stored().latest.issue, "041");
  EXPECT_EQ(schedule.nextDrawTime(), k1530);
  exchanges();

  service.setNewestDraw(kDraw042);
  clock.advance(5);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 0);
  clock.advance(1);
  EXPECT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(pair.latest.issue, "042");
}

// A sleep that ends a day of draws later, on the same issue number: a new draw all the same.
TEST_F(ScheduleTest, TheSameNumberADayLaterIsANewDraw) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  clock.unix = k1520 + 86400 + 30;
  publish("20261212041", "20261212| |041| |2026-12-12 15:20:00| |4,4,6| |14| |20261212| |042| |2026-12-12 15:30:00");
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(pair.latest, (DrawRecord{"20261212", "041", "2026-12-12 15:20:00", "4,4,6", 14}));
  EXPECT_EQ(schedule.stored().latest, pair.latest);
  EXPECT_EQ(schedule.nextDrawTime(), k1530 + 86400);
}

// The newest issue has moved on to the next day's 041, but "newestdraw" still hands out the
// day before's: that draw is no new one.
TEST_F(ScheduleTest, TheSameNumberOfTheDayBeforeIsNoNewDraw) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  clock.unix = k1520 + 86400 + 30;
  service.newestIssueReply = FakeDataService::ok("20261212041");
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(service.callCount("newestdraw"), 2) << "the new issue is asked for";
  EXPECT_EQ(schedule.stored().latest.issuePrefix, "20261211");
  EXPECT_EQ(schedule.nextDrawTime(), k1530);
}

TEST_F(ScheduleTest, NestedPollIsRefusedWhileOneIsUnderWay) {
  DrawPair nestedPair;
  std::vector<bool> nested;
  bool inside = false;
  service.duringExchange = [&] {
    if (inside) return;
    inside = true;
    clock.advance(10);  // long enough that only the busy flag can refuse
    nested.push_back(schedule.pollNewDraw(client, nestedPair));
    inside = false;
  };
  EXPECT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(nested, std::vector<bool>(nested.size(), false));
  EXPECT_GE(nested.size(), 3u);  // the issue read, the handshake, the call
  EXPECT_EQ(nestedPair.latest, DrawRecord{});
  EXPECT_EQ(service.callCount("newestdraw"), 1);
}

TEST_F(ScheduleTest, MalformedNewestDrawEndsThePoll) {
  for (const char* text : {"20261211| |041| |2026-12-11 15:20:00| |2,5,6| |13| |20261211| |042",
                           "20261211| |041| |2026-12-11 15:20:00| |2,5,6| |13| |20261211| |042| |x| |y"}) {
    service.setNewestDraw(text);
    clock.advance(6);
    EXPECT_FALSE(schedule.pollNewDraw(client, pair)) << text;
    EXPECT_EQ(schedule.stored().latest, DrawRecord{});
    EXPECT_EQ(schedule.nextDrawTime(), 0);
  }
}

TEST_F(ScheduleTest, FailedIssueReadEndsTheFirstPollButNotLaterOnes) {
  service.newestIssueReply = {};
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(service.callCount("newestdraw"), 0);
  service.newestIssueReply = FakeDataService::ok("20261211041");
  clock.advance(6);
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));

  // Once a draw is stored, an unread issue differs from it: the draw itself is asked for.
  clock.unix = k1530;
  service.newestIssueReply = {};
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(service.callCount("newestdraw"), 2);
  EXPECT_EQ(schedule.stored().latest.issue, "041");
}

TEST_F(ScheduleTest, UnreadableDrawTimeKeepsPollsSixSecondsApart) {
  service.setNewestDraw("20261211| |041| |2026-12-11 15:20:00| |2,5,6| |13| |20261211| |042| |soon");
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(schedule.nextDrawTime(), 0);
  EXPECT_EQ(schedule.remainingText(), "");
  exchanges();
  for (int second = 1; second < 6; ++second) {
    clock.advance(1);
    EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  }
  EXPECT_EQ(exchanges(), 0);
  clock.advance(1);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_EQ(exchanges(), 1);  // the issue read only
}

TEST(DrawSchedule, FormatRemaining) {
  struct Case {
    std::int64_t seconds;
    std::string text;
  } cases[] = {
      {0, "00：00"_gbk},   {59, "00：59"_gbk},    {60, "01：00"_gbk}, {599, "09：59"_gbk},
      {600, "10：00"_gbk}, {7505, "125：05"_gbk}, {-1, ""},           {-600, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawSchedule::formatRemaining(c.seconds), c.text) << c.seconds;
}

// The lottery runs on Beijing time: a draw time reads as UTC+8 whatever zone the PC is set to.
TEST(DrawSchedule, LocalTimeToUnixReadsBeijingTime) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> unix;
  } cases[] = {
      {"2026-12-11 15:30:00", k1530},
      {"2026-12-11 15:30:00 ", k1530},
      {"2026-12-12 00:00:00", k1530 + 8 * 3600 + 30 * 60},
      {"1970-01-01 08:00:00", 0},
      {"15:30", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawSchedule::localTimeToUnix(c.text), c.unix) << c.text;
}

// On a PC set to UTC the draw would be due 8 hours late, at UTC+9 an hour early and for good.
TEST(DrawSchedule, CountsDownToTheDrawWhateverThePcZone) {
  for (const int zoneHours : {8, 0, 9, -5}) {
    SCOPED_TRACE(zoneHours);
    FakeDataService service;
    test::FakeClock clock;
    clock.zoneOffset = zoneHours * 3600;
    clock.unix = k1520 + 30;
    DataServiceClient client(service, clock);
    ASSERT_TRUE(client.init(FakeDataService::kInitUrl, 1001));
    ServerClock serverClock(clock);
    DrawSchedule schedule(serverClock);
    DrawPair pair;
    ASSERT_TRUE(schedule.pollNewDraw(client, pair));
    EXPECT_EQ(schedule.nextDrawTime(), k1530);
    EXPECT_EQ(schedule.remainingText(), "09：30"_gbk);

    service.newestIssueReply = FakeDataService::ok("20261211042");
    service.setNewestDraw(kDraw042);
    clock.unix = k1530 - 1;
    EXPECT_FALSE(schedule.pollNewDraw(client, pair));
    clock.unix = k1530;
    EXPECT_TRUE(schedule.pollNewDraw(client, pair)) << "the poll at the draw time";
    EXPECT_EQ(schedule.nextDrawTime(), k1540);
  }
}

TEST(ServerClock, SystemTimePlusOffset) {
  test::FakeClock clock;
  ServerClock serverClock(clock);
  EXPECT_EQ(serverClock.now(), clock.unix);
  serverClock.setServerTime(clock.unix + 90);
  EXPECT_EQ(serverClock.offset(), 90);
  clock.advance(30);
  EXPECT_EQ(serverClock.now(), clock.unix + 90);
  serverClock.setServerTime(3000000000);  // beyond 32 bits
  EXPECT_EQ(serverClock.now(), 3000000000);
}

// The service's clock as its replies state it: the offset follows it, but a time more than a
// day away is a broken header, not a clock error, and a second either way is only the
// header's rounding.
TEST(ServerClock, FollowsTheServiceTime) {
  test::FakeClock clock;
  ServerClock serverClock(clock);
  const struct {
    std::int64_t serviceAhead;  // of the system clock
    std::int64_t offset;        // after it
  } steps[] = {
      {1, 0},
      {-1, 0},  // the header's rounding
      {300, 300},
      {299, 300},
      {301, 300},    // a PC five minutes slow
      {-240, -240},  // four minutes fast
      {-240 + 86401, -240},
      {-240 - 86401, -240},  // more than a day away
      {-240 + 86400, 86160},
  };
  for (const auto& step : steps) {
    serverClock.followServiceTime(clock.unix + step.serviceAhead);
    EXPECT_EQ(serverClock.offset(), step.offset) << step.serviceAhead;
    clock.advance(7);
  }
}

// What the countdown shows while polls come back empty: a service that answers without a new
// draw is no failure; one that does not answer, or answers with no draw, is.
TEST_F(ScheduleTest, APollThatGetsNoDrawOutOfTheServiceIsAFailure) {
  ASSERT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_FALSE(schedule.lastPollFailed());
  clock.unix = k1530 + 1;
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_FALSE(schedule.lastPollFailed()) << "the same issue: no draw yet";

  service.down = true;
  clock.advance(6);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_TRUE(schedule.lastPollFailed());
  clock.advance(5);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_TRUE(schedule.lastPollFailed()) << "a refused poll keeps the last outcome";

  service.down = false;
  publish("20261211042", "20261211| |042| |bad");
  clock.advance(1);
  EXPECT_FALSE(schedule.pollNewDraw(client, pair));
  EXPECT_TRUE(schedule.lastPollFailed()) << "a newest draw that is not one";

  publish("20261211042", kDraw042);
  clock.advance(6);
  EXPECT_TRUE(schedule.pollNewDraw(client, pair));
  EXPECT_FALSE(schedule.lastPollFailed());
}

}  // namespace
}  // namespace k3
