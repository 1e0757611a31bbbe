#include "data/service/DrawSchedule.h"

#include <vector>

#include "data/DrawFormats.h"
#include "data/service/DateTimeText.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

constexpr std::size_t kNewestDrawItems = 8;

std::string twoDigits(std::int64_t number) {
  std::string text = std::to_string(number);
  if (number < 10) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

DrawSchedule::DrawSchedule(ServerClock& serverClock) : serverClock_(&serverClock) {}

bool DrawSchedule::pollNewDraw(DataServiceClient& client, DrawPair& pair) {
  if (!beginPoll()) return false;
  return finishPoll(askService(client, stored_.latest), pair);
}

bool DrawSchedule::startPoll(ServiceCalls& calls, PollDone done) {
  if (!beginPoll()) return false;
  calls.call<PollAnswer>([stored = stored_.latest](DataServiceClient& client) { return askService(client, stored); },
                         [this, done = std::move(done)](const PollAnswer& answer) {
                           DrawPair pair;
                           const bool accepted = finishPoll(answer, pair);
                           if (done) done(accepted, pair);
                         });
  return true;
}

bool DrawSchedule::beginPoll() {
  if (pollBusy_) return false;
  const std::int64_t now = serverClock_->now();
  // A clock set back (to the service's time, or by the user) must not hold the polls off.
  if (now >= lastPollTime_ && now < lastPollTime_ + kPollInterval) return false;
  if (now < nextDrawTime_) return false;
  lastPollTime_ = now;
  pollBusy_ = true;
  return true;
}

DrawSchedule::PollAnswer DrawSchedule::askService(DataServiceClient& client, const DrawRecord& stored) {
  PollAnswer answer;
  answer.newestIssue = client.newestIssue();
  if (newestIssueNames(answer.newestIssue, stored)) return answer;
  answer.drawAsked = true;
  client.newestDrawItems(answer.items);
  return answer;
}

bool DrawSchedule::finishPoll(const PollAnswer& answer, DrawPair& pair) {
  pollBusy_ = false;
  if (!answer.drawAsked) {
    lastPollFailed_ = answer.newestIssue.empty();
    return false;
  }
  lastPollFailed_ = !readNewestDraw(answer.items, pair);
  if (lastPollFailed_) return false;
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

bool DrawSchedule::readNewestDraw(const std::vector<std::string>& items, DrawPair& pair) {
  if (items.size() != kNewestDrawItems) return false;
  return fillDrawPair(items, pair);
}

std::optional<std::int64_t> DrawSchedule::localTimeToUnix(std::string_view dateTime) {
  const std::optional<LocalDateTime> beijing = parseDateTimeText(dateTime);
  if (!beijing) return std::nullopt;
  return beijingTimeToUnix(*beijing);
}

}  // namespace k3
