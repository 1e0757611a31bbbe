/*
 * Builds the read-only snapshots the server answers from and hands them between threads.
 * makeSnapshot trims the draw list and renders every reply text once: a line per draw, the newest
 * draw joined with the next one, and three HTML trend pages. DrawBoard keeps the current snapshot
 * under a mutex and raises a version number on each publish. A SnapshotReader keeps its own
 * pointer and reads the version, without a lock, before each use; it locks only when that number
 * has moved.
 */
#include "service/draws/DrawSnapshot.h"

#include "service/draws/IssueSchedule.h"
#include "service/trend/TrendPage.h"

namespace k3::drawd {

// Nothing when the stored prefix is not a date or the issue lies outside 1..82; after issue 82 the
// next draw is issue 1 of the following day.
std::optional<NextDraw> scheduledNextAfter(const Draw& draw) {
  const auto slot = slotOf(draw.prefix, draw.issue);
  if (!slot) return std::nullopt;
  const IssueSlot next = nextSlot(*slot);
  return NextDraw{prefixOf(next), issueText(next.issue), drawTimeTextOf(next)};
}

std::shared_ptr<const DrawSnapshot> makeSnapshot(std::vector<Draw> recentNewestFirst, std::optional<NextDraw> next,
                                                 std::shared_ptr<const TrendStats> trend) {
  auto snapshot = std::make_shared<DrawSnapshot>();
  // The list is newest first, so trimming drops the oldest: 250 draws in keep the newest 200.
  if (recentNewestFirst.size() > kMaxRecentDraws) recentNewestFirst.resize(kMaxRecentDraws);
  snapshot->recent = std::move(recentNewestFirst);
  snapshot->next = std::move(next);
  for (const Draw& draw : snapshot->recent) {
    snapshot->drawLines.push_back(draw.prefix + "|+|" + draw.issueText() + "|+|" + draw.drawTime + "|+|" +
                                  draw.numbersText() + "|+|" + std::to_string(draw.sum()));
    // Whether char is signed or not, a byte above 0x7E fails one of these tests; one such byte in
    // any line clears the flag for the whole snapshot.
    for (char c : snapshot->drawLines.back()) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') snapshot->drawLinesArePlain = false;
    }
  }
  // Without draws, newestIssue and newestDrawText stay empty.
  if (!snapshot->recent.empty()) {
    const Draw& newest = snapshot->recent.front();
    snapshot->newestIssue = newest.prefix + newest.issueText();
    // With no next draw known, its three items are empty but the text still holds eight items.
    const NextDraw following = snapshot->next.value_or(NextDraw{});
    const char* sep = "| |";
    snapshot->newestDrawText = newest.prefix + sep + newest.issueText() + sep + newest.drawTime + sep +
                               newest.numbersText() + sep + std::to_string(newest.sum()) + sep + following.prefix +
                               sep + following.issue + sep + following.drawTime;
  }
  snapshot->trend = std::move(trend);
  // Slot periods-1 holds the page for periods, as trendPage reads it; the trend pointer must be
  // stored first because the renderer is given it.
  for (int periods = 1; periods <= 3; ++periods) {
    snapshot->trendPages[static_cast<std::size_t>(periods - 1)] =
        renderTrendPage(snapshot->recent, snapshot->next, snapshot->trend.get(), periods);
  }
  return snapshot;
}

// Starts with an empty snapshot so readers have one before the first publish.
DrawBoard::DrawBoard() : snapshot_(makeSnapshot({}, std::nullopt)) {}

void DrawBoard::publish(std::shared_ptr<const DrawSnapshot> snapshot) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(snapshot);
  // The version rises only after the pointer is stored, so a reader that sees the new number and
  // then locks gets at least this snapshot.
  version_.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<const DrawSnapshot> DrawBoard::current() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

// seen_ starts at all ones, so the first call always fetches; later calls fetch only when the
// version has moved.
const DrawSnapshot& SnapshotReader::get() {
  const std::uint64_t version = board_.version();
  if (version != seen_ || !snapshot_) {
    snapshot_ = board_.current();
    seen_ = version;
  }
  return *snapshot_;
}

}  // namespace k3::drawd
