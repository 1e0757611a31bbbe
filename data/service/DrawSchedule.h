#pragma once
// When to ask the service for a new draw and whether its answer is one: at most one poll
// every 6 seconds, only once the announced time of the next draw has passed, and never a
// second while one is outstanding.  A poll has a window half (is one due, is the answer a new
// draw) and a network half (what the service says), which the program runs on its network
// worker and tools run in line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DrawRecord.h"
#include "data/service/DataServiceClient.h"
#include "data/service/ServerClock.h"
#include "data/service/ServiceCalls.h"

namespace k3 {

class DrawSchedule {
 public:
  static constexpr std::int64_t kPollInterval = 6;  // seconds

  // What the service said to one poll.
  struct PollAnswer {
    std::string newestIssue;         // "" when it gave none
    bool drawAsked = false;          // the issue moved on, so the newest draw was asked for
    std::vector<std::string> items;  // the newest-draw items, when asked and given
  };
  // `accepted` with the new draw, or false with the pair untouched.
  using PollDone = std::function<void(bool accepted, const DrawPair& pair)>;

  explicit DrawSchedule(ServerClock& serverClock);

  // The whole poll in line, for tools: true when a new draw was accepted, `pair` and `stored`
  // then hold it.  Refuses a poll that starts while another is under way.
  bool pollNewDraw(DataServiceClient& client, DrawPair& pair);
  // The poll on the network worker: false when none is due or one is outstanding; otherwise
  // `done` runs on the window's thread with the answer.
  bool startPoll(ServiceCalls& calls, PollDone done);
  bool pollOutstanding() const { return pollBusy_; }

  // The parts of a poll.  beginPoll: false when none may start now, else the poll is
  // outstanding.  askService (any thread): the network half, given the stored draw.
  // finishPoll: the answer judged, the poll no longer outstanding.
  bool beginPoll();
  static PollAnswer askService(DataServiceClient& client, const DrawRecord& stored);
  bool finishPoll(const PollAnswer& answer, DrawPair& pair);
  // Minutes "：" seconds until the next draw; "" once its time has passed.
  std::string remainingText() const;
  static std::string formatRemaining(std::int64_t seconds);
  // The newest-draw items into `pair`; false when there are not exactly eight.
  static bool readNewestDraw(const std::vector<std::string>& items, DrawPair& pair);
  // A draw time "YYYY-MM-DD HH:MM:SS" as Unix seconds.  Draw times are the lottery's local
  // time, Beijing time, whatever zone this machine is set to.
  static std::optional<std::int64_t> localTimeToUnix(std::string_view dateTime);

  // True when the last poll that asked the service got no draw out of it: nothing answered,
  // or the answer was not a draw.  The countdown then says that it keeps trying.
  bool lastPollFailed() const { return lastPollFailed_; }

  const DrawPair& stored() const { return stored_; }
  std::int64_t nextDrawTime() const { return nextDrawTime_; }

 private:
  ServerClock* serverClock_;
  DrawPair stored_;
  std::int64_t nextDrawTime_ = 0;
  bool pollBusy_ = false;
  std::int64_t lastPollTime_ = 0;  // start of the last poll's network work, or end of a fetch
  bool lastPollFailed_ = false;
};

}  // namespace k3
