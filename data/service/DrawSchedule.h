#pragma once
// When to ask the service for a new draw and whether its answer is one: at most one poll
// every 6 seconds, and only once the announced time of the next draw has passed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/DrawRecord.h"
#include "data/service/DataServiceClient.h"
#include "data/service/ServerClock.h"

namespace k3 {

class DrawSchedule {
 public:
  static constexpr std::int64_t kPollInterval = 6;  // seconds

  DrawSchedule(DataServiceClient& client, ServerClock& serverClock);

  // True when a new draw was accepted: `pair` and `stored` then hold it.  Refuses a poll
  // that starts while another is under way (window events run during the network work).
  bool pollNewDraw(DrawPair& pair);
  // Minutes "：" seconds until the next draw; "" once its time has passed.
  std::string remainingText() const;
  static std::string formatRemaining(std::int64_t seconds);
  // The service's newest draw into `pair`; false when it has not exactly eight items.
  bool fetchNewestDraw(DrawPair& pair);
  // A draw time "YYYY-MM-DD HH:MM:SS" as Unix seconds.  Draw times are the lottery's local
  // time, Beijing time, whatever zone this machine is set to.
  static std::optional<std::int64_t> localTimeToUnix(std::string_view dateTime);

  // True when the last poll that asked the service got no draw out of it: nothing answered,
  // or the answer was not a draw.  The countdown then says that it keeps trying.
  bool lastPollFailed() const { return lastPollFailed_; }

  const DrawPair& stored() const { return stored_; }
  std::int64_t nextDrawTime() const { return nextDrawTime_; }

 private:
  DataServiceClient* client_;
  ServerClock* serverClock_;
  DrawPair stored_;
  std::int64_t nextDrawTime_ = 0;
  bool pollBusy_ = false;
  std::int64_t lastPollTime_ = 0;  // start of the last poll's network work, or end of a fetch
  bool lastPollFailed_ = false;
};

}  // namespace k3
