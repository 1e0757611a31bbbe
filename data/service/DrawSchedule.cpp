#include "data/service/DrawSchedule.h"

#include <vector>

#include "data/DrawFormats.h"
#include "data/service/DateTimeText.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr std::size_t kNewestDrawItems = 8;

class BusyFlag {
 public:
  explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyFlag() { flag_ = false; }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  bool& flag_;
};

std::string twoDigits(std::int64_t number) {
  std::string text = std::to_string(number);
  if (number < 10) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

DrawSchedule::DrawSchedule(DataServiceClient& client, ServerClock& serverClock)
    : client_(&client), serverClock_(&serverClock) {}

bool DrawSchedule::pollNewDraw(DrawPair& pair) {
  if (pollBusy_) return false;
  const std::int64_t now = serverClock_->now();
  // A clock set back (to the service's time, or by the user) must not hold the polls off.
  if (now >= lastPollTime_ && now < lastPollTime_ + kPollInterval) return false;
  if (now < nextDrawTime_) return false;
  lastPollTime_ = now;
  {
    BusyFlag busy(pollBusy_);
    const std::string newestIssue = client_->newestIssue();
    if (newestIssueNames(newestIssue, stored_.latest)) {
      lastPollFailed_ = newestIssue.empty();
      return false;
    }
    lastPollFailed_ = !fetchNewestDraw(pair);
    if (lastPollFailed_) return false;
  }
  lastPollTime_ = serverClock_->now();
  // The newest issue moved on, but the service has not published that draw yet.  The date
  // counts: the same number a day of draws later is a new draw.
  if (pair.latest.issuePrefix == stored_.latest.issuePrefix && pair.latest.issue == stored_.latest.issue) return false;
  stored_ = pair;
  // A draw time that does not read as one leaves no time to wait for: polls go on 6 s apart.
  nextDrawTime_ = localTimeToUnix(stored_.next.drawTime).value_or(0);
  return true;
}

std::string DrawSchedule::remainingText() const { return formatRemaining(nextDrawTime_ - serverClock_->now()); }

std::string DrawSchedule::formatRemaining(std::int64_t seconds) {
  if (seconds < 0) return {};
  return twoDigits(seconds / 60) + "："_gbk + twoDigits(seconds % 60);
}

bool DrawSchedule::fetchNewestDraw(DrawPair& pair) {
  std::vector<std::string> items;
  if (!client_->newestDrawItems(items) || items.size() != kNewestDrawItems) return false;
  return fillDrawPair(items, pair);
}

std::optional<std::int64_t> DrawSchedule::localTimeToUnix(std::string_view dateTime) {
  const std::optional<LocalDateTime> beijing = parseDateTimeText(dateTime);
  if (!beijing) return std::nullopt;
  return beijingTimeToUnix(*beijing);
}

}  // namespace k3
