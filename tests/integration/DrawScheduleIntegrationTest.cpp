// The draw schedule on a clock the test moves, over the real client and the real k3drawd:
// when it asks the service, and what it accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "text/Gbk.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServerClock.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixHttpClient.h"
#include "tests/integration/CountingHttpClient.h"
#include "tests/integration/DrawServiceProcess.h"
#include "tests/support/FakeClock.h"

namespace k3 {
namespace {

using test::DrawServiceProcess;
using test::KnownDraw;

constexpr std::int64_t k1510 = 1796973000;  // 2026-12-11 15:10:00 Beijing time

// The full-width colon of the countdown, in UTF-8.
std::string countdown(const std::string& gbk) { return gbkToUtf8(gbk); }

class ScheduleIntegrationTest : public ::testing::Test {
 protected:
  void startService() {
    ASSERT_TRUE(service.start()) << service.log();
    ASSERT_TRUE(client.init(service.url("/appinit.php"), 1401)) << gbkToUtf8(client.lastError());
    http.reset();
  }

  // Records an official result and waits until the running service serves it.
  void addDraw(const std::string& prefix, const std::string& issue, const std::string& numbers) {
    ASSERT_TRUE(service.add(prefix, issue, numbers)) << service.log();
    const std::string wanted = prefix + issue;
    std::string served;
    for (int i = 0; i < 50 && served != wanted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      served = realHttp.get(service.url("/newphase")).body;
    }
    ASSERT_EQ(served, wanted) << service.log();
  }

  void setTime(std::int64_t unixSeconds) { fakeClock.unix = unixSeconds; }

  // Polls and reports the exchanges it made as "gets/posts".
  std::string poll(DrawPair& pair, bool& accepted) {
    http.reset();
    accepted = schedule.pollNewDraw(client, pair);
    return std::to_string(http.gets) + "/" + std::to_string(http.posts);
  }

  DrawServiceProcess service;
  PosixHttpClient realHttp{HttpTimeouts{2000, 5000}};
  test::CountingHttpClient http{realHttp};
  PosixClock systemClock;  // the client's own: random numbers and the handshake's time
  DataServiceClient client{http, systemClock};
  test::FakeClock fakeClock;  // Beijing time, moved by the test
  ServerClock serverClock{fakeClock};
  DrawSchedule schedule{serverClock};
};

TEST_F(ScheduleIntegrationTest, PollsOnlyWhenADrawIsDueAndAcceptsEachDrawOnce) {
  const std::vector<KnownDraw> draws = test::knownDraws(60, "20261211", 41);
  ASSERT_TRUE(service.importDraws(draws)) << service.log();
  startService();
  const KnownDraw& newest = draws.back();
  bool accepted = false;
  DrawPair pair;

  // The first poll asks at once and takes the newest draw with the time of the next one.
  setTime(k1510 + 630);  // 15:20:30
  EXPECT_EQ(poll(pair, accepted), "1/2");
  ASSERT_TRUE(accepted) << gbkToUtf8(client.lastError());
  EXPECT_EQ(pair.latest, (DrawRecord{"20261211", "041", "2026-12-11 15:20:00", newest.numbers(), newest.sum()}));
  EXPECT_EQ(pair.next, (DrawRecord{"20261211", "042", "2026-12-11 15:30:00", "", 0}));
  EXPECT_EQ(schedule.stored().latest, pair.latest);
  EXPECT_EQ(schedule.nextDrawTime(), k1510 + 1200);

  // The countdown runs down to the announced time; polls before it do no network work.
  EXPECT_EQ(countdown(schedule.remainingText()), "09：30");
  fakeClock.advance(1);
  EXPECT_EQ(countdown(schedule.remainingText()), "09：29");
  fakeClock.advance(9);
  EXPECT_EQ(poll(pair, accepted), "0/0");
  EXPECT_FALSE(accepted);
  setTime(k1510 + 1199);
  EXPECT_EQ(countdown(schedule.remainingText()), "00：01");
  EXPECT_EQ(poll(pair, accepted), "0/0");
  fakeClock.advance(1);
  EXPECT_EQ(countdown(schedule.remainingText()), "00：00");

  // Due, but the service has no new issue yet: one look at the newest issue, nothing more.
  const DrawPair before = pair;
  EXPECT_EQ(poll(pair, accepted), "1/0");
  EXPECT_FALSE(accepted);
  EXPECT_EQ(pair.latest, before.latest);
  fakeClock.advance(1);
  EXPECT_EQ(schedule.remainingText(), "");
  EXPECT_EQ(poll(pair, accepted), "0/0");  // 6 seconds have not passed

  // The draw comes in; the next poll 6 seconds on takes it.
  addDraw("20261211", "042", "3,4,5");
  fakeClock.advance(5);
  EXPECT_EQ(poll(pair, accepted), "1/2");
  ASSERT_TRUE(accepted) << gbkToUtf8(client.lastError());
  EXPECT_EQ(pair.latest, (DrawRecord{"20261211", "042", "2026-12-11 15:30:00", "3,4,5", 12}));
  EXPECT_EQ(pair.next, (DrawRecord{"20261211", "043", "2026-12-11 15:40:00", "", 0}));
  EXPECT_EQ(schedule.stored().latest, pair.latest);
  EXPECT_EQ(schedule.nextDrawTime(), k1510 + 1800);
  EXPECT_EQ(countdown(schedule.remainingText()), "09：54");

  // Accepted once: later polls, before and after the next draw time, give nothing new.
  fakeClock.advance(6);
  EXPECT_EQ(poll(pair, accepted), "0/0");
  EXPECT_FALSE(accepted);
  int acceptedAgain = 0;
  for (std::int64_t at = k1510 + 1800; at < k1510 + 1830; at += 6) {
    setTime(at);
    EXPECT_EQ(poll(pair, accepted), "1/0");
    acceptedAgain += accepted ? 1 : 0;
  }
  EXPECT_EQ(acceptedAgain, 0);
  EXPECT_EQ(pair.latest.issue, "042");
}

TEST_F(ScheduleIntegrationTest, BeforeTheFirstDrawAPollStopsAtTheEmptyNewestIssue) {
  startService();
  bool accepted = false;
  DrawPair pair;
  EXPECT_EQ(poll(pair, accepted), "1/0");
  EXPECT_FALSE(accepted);
  EXPECT_EQ(gbkToUtf8(client.lastError()), "最新期号获取失败!");

  addDraw("20261211", "041", "2,5,6");
  fakeClock.advance(6);
  EXPECT_EQ(poll(pair, accepted), "1/2");
  EXPECT_TRUE(accepted);
  EXPECT_EQ(pair.latest, (DrawRecord{"20261211", "041", "2026-12-11 15:20:00", "2,5,6", 13}));
  EXPECT_EQ(pair.next.drawTime, "2026-12-11 15:30:00");
  EXPECT_EQ(countdown(schedule.remainingText()), "19：54");  // the clock reads 15:10:06
}

}  // namespace
}  // namespace k3
