#include "mainwindow/HistoryBackfill.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "data/DrawFormats.h"
#include "data/service/DataServiceClient.h"
#include "data/service/ServiceCalls.h"
#include "groupsend/PlanBroadcastList.h"
#include "mainwindow/MainWindowParts.h"
#include "mainwindow/MainWindowView.h"
#include "plan/IssueOrder.h"
#include "plan/PlanManager.h"
#include "plan/PlanReplay.h"

namespace k3 {
namespace {

std::optional<std::int64_t> ordinalOf(const DrawRecord& draw) { return issueOrdinal(draw.issuePrefix, draw.issue); }

// The newest record with a draw; the history ends in empty records when the service had
// fewer draws than asked at start-up.
const DrawRecord* newestDraw(const DrawHistory& history) {
  const auto found =
      std::find_if(history.begin(), history.end(), [](const DrawRecord& draw) { return draw.drawValue != 0; });
  return found == history.end() ? nullptr : &*found;
}

}  // namespace

bool HistoryBackfill::needed(const DrawHistory& history, const DrawRecord& arrived) {
  const DrawRecord* newest = newestDraw(history);
  if (!newest || !ordinalOf(*newest) || !ordinalOf(arrived)) return false;
  return !isNextIssue(newest->issuePrefix, newest->issue, arrived.issuePrefix, arrived.issue);
}

DrawHistory HistoryBackfill::merged(const DrawTable& fetched, const DrawHistory& history, const DrawRecord& arrived) {
  const std::int64_t arrivedAt = *ordinalOf(arrived);
  DrawHistory result;
  std::optional<std::int64_t> oldest;  // the oldest draw taken so far
  const auto take = [&](const DrawRecord& draw, std::int64_t at) {
    if (oldest && at >= *oldest) return;  // a repeat, or out of order
    result.push_back(draw);
    oldest = at;
  };
  for (int row = 1; row <= fetched.rows(); ++row) {
    const DrawRecord draw = drawRecordFromRow(fetched, row);
    const std::optional<std::int64_t> at = ordinalOf(draw);
    // A draw that landed after the one the window shows comes with the next poll.
    if (!at || draw.drawValue == 0 || *at > arrivedAt) continue;
    if (result.empty() && *at < arrivedAt) take(arrived, arrivedAt);
    take(draw, *at);
  }
  if (result.empty()) take(arrived, arrivedAt);
  for (const DrawRecord& draw : history) {
    const std::optional<std::int64_t> at = ordinalOf(draw);
    if (at) {
      take(draw, *at);
    } else if (draw.drawValue == 0) {
      result.push_back(draw);  // the empty records at the end stay where they were
    }
  }
  return result;
}

bool HistoryBackfill::run(const DrawRecord& arrived, Done done) {
  MainWindowParts& p = *parts_;
  if (running_ || !ordinalOf(arrived)) return false;
  std::optional<DrawRecord> floor = holeFloor_;
  if (!floor) {
    const DrawRecord* newest = newestDraw(*p.first.drawHistory);
    if (newest && ordinalOf(*newest)) floor = *newest;
  }
  const std::int64_t floorAt = floor ? *ordinalOf(*floor) : 0;
  const std::int64_t missed = floor ? *ordinalOf(arrived) - floorAt : 0;
  const int count = static_cast<int>(std::clamp<std::int64_t>(kMinimumCount + missed, kMinimumCount, kMaximumCount));
  struct Listing {
    bool listed = false;
    DrawTable table;
  };
  running_ = true;
  p.first.dataService->call<Listing>(
      [count](DataServiceClient& client) {
        Listing listing;
        listing.listed = client.recentDraws(count, listing.table);
        return listing;
      },
      [this, arrived, floor, count, done = std::move(done)](const Listing& listing) {
        running_ = false;
        // No message box: the caller tries again on its next passes until the service answers.
        if (!listing.listed) {
          holeFloor_ = floor;
          if (done) done(false);
          return;
        }
        rebuild(listing.table, arrived, floor, count);
        if (done) done(true);
      });
  return true;
}

void HistoryBackfill::rebuild(const DrawTable& table, const DrawRecord& arrived, const std::optional<DrawRecord>& floor,
                              int count) {
  MainWindowParts& p = *parts_;
  const std::int64_t floorAt = floor ? *ordinalOf(*floor) : 0;

  // Whole once the listing reaches the floor; a service that lists fewer draws than asked has
  // no more to give, and more than the most we ask for is never asked.
  std::optional<std::int64_t> oldestListed;
  for (int row = 1; row <= table.rows(); ++row) {
    const std::optional<std::int64_t> at = ordinalOf(drawRecordFromRow(table, row));
    if (at && (!oldestListed || *at < *oldestListed)) oldestListed = at;
  }
  const bool reachesFloor = !floor || (oldestListed && *oldestListed <= floorAt);
  const bool whole = reachesFloor || table.rows() < count || count == kMaximumCount;
  holeFloor_ = whole ? std::nullopt : floor;

  *p.first.drawHistory = merged(table, *p.first.drawHistory, arrived);
  p.first.view->clearHistoryRows();
  for (auto draw = p.first.drawHistory->rbegin(); draw != p.first.drawHistory->rend(); ++draw)
    p.first.view->addHistoryRow(draw->issue, draw->numbers);
  p.first.plans->clearEntries();
  replayHistory(*p.first.plans, *p.first.drawHistory);
  p.first.broadcast->render();
}

bool HistoryBackfill::retry(Done done) {
  const DrawRecord* newest = newestDraw(*parts_->first.drawHistory);
  if (!holeFloor_ || !newest) {
    holeFloor_.reset();
    return false;
  }
  // A copy: the reload replaces the history it comes from.
  const DrawRecord top = *newest;
  return run(top, std::move(done));
}

}  // namespace k3
