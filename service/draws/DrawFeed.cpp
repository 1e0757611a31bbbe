#include "service/draws/DrawFeed.h"

#include <algorithm>

namespace k3::drawd {
namespace {

constexpr int kMaxCatchUp = 500;  // after a long pause, make at most this many draws at once

std::uint64_t splitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::int64_t systemUnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::array<int, 3> DiceSource::roll(const IssueSlot& slot) {
  std::array<int, 3> dice{};
  if (seed_) {
    std::uint64_t state = *seed_ ^ (static_cast<std::uint64_t>(daysFromCivil(slot.date)) * 1000 +
                                    static_cast<std::uint64_t>(slot.issue)) *
                                       0xD1B54A32D192ED03ULL;
    for (int& die : dice) die = static_cast<int>(splitMix64(state) % 6) + 1;
  } else {
    std::uniform_int_distribution<int> face(1, 6);
    for (int& die : dice) die = face(random_);
  }
  return dice;
}

DrawFeed::DrawFeed(DrawStore& store, DrawBoard& board, FeedOptions options, Log log)
    : store_(store), board_(board), options_(options), log_(std::move(log)), dice_(options.seed) {}

DrawFeed::~DrawFeed() { stop(); }

Draw DrawFeed::makeDraw(const IssueSlot& slot, std::int64_t drawUnix) {
  return Draw{prefixOf(slot), slot.issue, formatDateTime(beijingFromUnix(drawUnix)), dice_.roll(slot)};
}

bool DrawFeed::store(const std::vector<Draw>& draws) {
  if (draws.empty()) return true;
  if (!store_.putAll(draws, DrawSource::kSimulated)) {
    // Said once: the draws stay pending and every step tries again.
    if (log_ && !storeFailing_) log_("cannot store simulated draws (kept until it works): " + store_.lastError());
    storeFailing_ = true;
    return false;
  }
  storeFailing_ = false;
  if (log_ && draws.size() <= 3) {
    for (const Draw& draw : draws) log_("draw " + draw.prefix + "-" + draw.issueText() + " " + draw.numbersText());
  } else if (log_) {
    log_("made " + std::to_string(draws.size()) + " draws up to " + draws.back().prefix + "-" +
         draws.back().issueText());
  }
  return true;
}

bool DrawFeed::prepare(std::int64_t nowUnix, std::string& error) {
  std::vector<Draw> draws;
  if (options_.mode == SimulationMode::kSchedule) {
    // Yesterday's draws and today's so far, so that clients find a full history at once.
    const IssueSlot latest = latestSlotAt(nowUnix);
    const IssueSlot first{addDays(beijingFromUnix(nowUnix).date, -1), 1};
    for (IssueSlot slot = first;; slot = nextSlot(slot)) {
      draws.push_back(makeDraw(slot, drawTimeOf(slot)));
      if (slot == latest) break;
    }
    lastSlot_ = latest;
  } else if (options_.mode == SimulationMode::kAccelerated) {
    const auto newest = store_.newest(1);
    std::optional<IssueSlot> base;
    if (!newest.empty()) base = slotOf(newest.front().prefix, newest.front().issue);
    if (!base) base = previousSlot({beijingFromUnix(nowUnix).date, 1});
    const auto missing = static_cast<int>(std::max<std::int64_t>(0, options_.acceleratedBackfill - store_.count()));
    IssueSlot slot = *base;
    for (int k = 0; k < missing; ++k) {
      slot = nextSlot(slot);
      draws.push_back(makeDraw(slot, drawTimeOf(slot)));
    }
    lastSlot_ = slot;
    nextDue_ = nowUnix + options_.drawEverySeconds;
  }
  if (!store(draws)) {
    error = "cannot store the simulated history: " + store_.lastError();
    return false;
  }
  dataVersion_ = store_.dataVersion();
  if (!publish()) {
    error = "cannot read the stored draws: " + store_.lastError();
    return false;
  }
  return true;
}

void DrawFeed::step(std::int64_t nowUnix) {
  std::vector<Draw> draws;
  if (options_.mode == SimulationMode::kSchedule && lastSlot_) {
    const IssueSlot latest = latestSlotAt(nowUnix);
    // Never further back than yesterday's first draw, as at start.
    const IssueSlot earliest{addDays(beijingFromUnix(nowUnix).date, -1), 1};
    IssueSlot slot = drawTimeOf(nextSlot(*lastSlot_)) < drawTimeOf(earliest) ? earliest : nextSlot(*lastSlot_);
    while (drawTimeOf(slot) <= nowUnix && static_cast<int>(draws.size()) < kMaxCatchUp) {
      draws.push_back(makeDraw(slot, drawTimeOf(slot)));
      if (slot == latest) break;
      slot = nextSlot(slot);
    }
    if (!draws.empty()) lastSlot_ = slotOf(draws.back().prefix, draws.back().issue);
  } else if (options_.mode == SimulationMode::kAccelerated && lastSlot_) {
    while (nowUnix >= nextDue_ && static_cast<int>(draws.size()) < kMaxCatchUp) {
      lastSlot_ = nextSlot(*lastSlot_);
      draws.push_back(makeDraw(*lastSlot_, drawTimeOf(*lastSlot_)));
      nextDue_ += options_.drawEverySeconds;
    }
    // After a long pause the timetable starts again from now.
    if (nowUnix >= nextDue_) nextDue_ = nowUnix + options_.drawEverySeconds;
  }
  // Draws that could not be stored are kept, in order, and written with the next ones once the
  // store takes them again: the history has no holes, and the dice are the ones announced.
  pending_.insert(pending_.end(), draws.begin(), draws.end());
  bool changed = false;
  if (!pending_.empty() && store(pending_)) {
    pending_.clear();
    changed = true;
  }
  const std::int64_t version = store_.dataVersion();
  if (version < 0) {
    // The snapshot stays as it is: requests are answered from it meanwhile.
    if (log_ && !stale_) {
      log_("database unreachable (" + store_.lastError() +
           "); answering from the draws read before until it is back, retrying");
    }
    stale_ = true;
    return;
  }
  if (stale_) {
    stale_ = false;
    if (log_) log_("database reachable again; reading the draws again");
    changed = true;
  }
  if (version != dataVersion_) {
    dataVersion_ = version;
    changed = true;
  }
  // A read that fails leaves the snapshot and is tried again on the next step.
  if (changed && !publish()) dataVersion_ = -2;
}

std::optional<std::int64_t> DrawFeed::nextDueUnix() const {
  if (!lastSlot_) return std::nullopt;
  if (options_.mode == SimulationMode::kSchedule) return drawTimeOf(nextSlot(*lastSlot_));
  if (options_.mode == SimulationMode::kAccelerated) return nextDue_;
  return std::nullopt;
}

bool DrawFeed::publish() {
  std::vector<Draw> recent = store_.newest(kMaxRecentDraws);
  if (!store_.lastError().empty()) return false;
  std::optional<NextDraw> next;
  if (options_.mode == SimulationMode::kAccelerated && lastSlot_) {
    const IssueSlot following = nextSlot(*lastSlot_);
    next = NextDraw{prefixOf(following), issueText(following.issue), formatDateTime(beijingFromUnix(nextDue_))};
  } else if (!recent.empty()) {
    next = scheduledNextAfter(recent.front());
  }
  // A history shorter than the recent draws is a failed read: keep the statistics made before.
  const std::vector<Draw> history = store_.all();
  if (history.size() >= recent.size()) trend_.update(history);
  board_.publish(makeSnapshot(std::move(recent), std::move(next), trend_.stats()));
  return true;
}

void DrawFeed::start() {
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void DrawFeed::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DrawFeed::run() {
  using namespace std::chrono;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    step(systemUnixNow());
    lock.lock();
    // Wake on the second a draw is due, and at least every second to see outside changes.
    auto wait = milliseconds(1000);
    if (const auto due = nextDueUnix()) {
      const auto untilDue = duration_cast<milliseconds>(system_clock::time_point(seconds(*due)) - system_clock::now());
      wait = std::clamp(untilDue + milliseconds(5), milliseconds(5), wait);
    }
    wake_.wait_for(lock, wait, [this] { return stopping_; });
  }
}

}  // namespace k3::drawd
