/*
 * Keeps the plan history of every slot and updates it from draws. addDraw checks the numbers and
 * the order of the draw; processDraw tests each slot's open plan and then closes it, renews it or
 * keeps it waiting. newEntry seeds the next forecast from the planner seed, the issue number, the
 * draw value and the slot's formula seed. Dated draws carry ordinals from IssueOrder that bound
 * each plan's window, while undated draws fall back on three-digit sequence numbers. Lookups reach
 * slots by 1-based index or by display name, with 0 meaning not found.
 */
#include "plan/PlanManager.h"

#include <algorithm>

#include "plan/FormulaNameDispatch.h"
#include "plan/IssueOrder.h"
#include "text/GbkLiteral.h"
#include "text/GbkString.h"
#include "text/Md5.h"

namespace k3 {
namespace {

// Parses the first `digits` hex digits of the MD5 digest as a number: 8 digits fill all 32 bits,
// and 6 digits give at most 0xFFFFFF.
std::uint32_t hexPrefix(const std::string& bytes, int digits) {
  return static_cast<std::uint32_t>(std::stoul(md5Hex(bytes).substr(0, static_cast<std::size_t>(digits)), nullptr, 16));
}

// Adds in unsigned 32-bit arithmetic, so sums beyond the int32 range wrap around instead of
// overflowing a signed type.
std::int32_t wrappingSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t plannerSeedOf(const std::string& plannerName) {
  const auto seed = static_cast<std::int32_t>(hexPrefix(plannerName, 8));
  // Negative seeds are mirrored to positive; INT32_MIN has no positive counterpart in 32 bits, so
  // it is kept as it is.
  return seed == INT32_MIN || seed >= 0 ? seed : -seed;
}

std::int32_t formulaSeedOf(const std::string& formulaName) {
  return static_cast<std::int32_t>(hexPrefix(formulaName, 6));
}

// A copy clones the formula, so each slot owns its own formula and the copy shares nothing with
// the original.
PlanSlot::PlanSlot(const PlanSlot& other)
    : name(other.name),
      formula(other.formula ? other.formula->clone() : nullptr),
      formulaSeed(other.formulaSeed),
      entries(other.entries),
      displayStyle(other.displayStyle),
      planLength(other.planLength) {}

PlanSlot& PlanSlot::operator=(const PlanSlot& other) {
  // Builds the copy first and then moves it in, so the formula is cloned before the old one is
  // released.
  if (this != &other) *this = PlanSlot(other);
  return *this;
}

PlanManager::PlanManager(const FormulaNameDispatch& dispatch) : dispatch_(&dispatch) {}

void PlanManager::reset() {
  plannerName_.clear();
  plannerSeed_ = 0;
  slots_.clear();
  maxEntries_ = 0;
  wipeAfterMisses_ = 1;
  newestOrdinal_.reset();
}

void PlanManager::clearEntries() {
  for (PlanSlot& slot : slots_) slot.entries.clear();
  newestOrdinal_.reset();
}

void PlanManager::setPlanLength(int length, const std::string& name, bool onlyNamed) {
  if (onlyNamed) {
    if (const int index = findFormula(name)) slots_[index - 1].planLength = length;
    return;
  }
  for (PlanSlot& slot : slots_) slot.planLength = length;
}

void PlanManager::setPlanner(const std::string& name) {
  plannerName_ = name;
  plannerSeed_ = plannerSeedOf(name);
}

void PlanManager::addSlot(const ForecastFormula& formula) {
  PlanSlot slot;
  slot.formula = formula.clone();
  initSlot(slot);
  slots_.push_back(std::move(slot));
}

int PlanManager::removeSlot(const std::string& name) {
  const int index = findFormula(name);
  if (index == 0) return 0;
  slots_.erase(slots_.begin() + (index - 1));
  return 1;
}

std::int32_t PlanManager::initSlot(PlanSlot& slot) const {
  slot.name = slot.formula->getName();
  slot.displayStyle = slot.formula->getDisplayStyle();
  slot.planLength = slot.formula->getPlanLength();
  slot.formulaSeed = formulaSeedOf(slot.name);
  return slot.formulaSeed;
}

bool PlanManager::splitNumbers(const std::string& numbers, DrawnNumbers& parts) {
  parts = gbkSplit(numbers, ",");
  return parts.size() == 3;
}

std::string PlanManager::issueSeq(const std::string& issue, int offset) const {
  // Only the last two characters count. For example, issue "082" with offset 3 gives 85, which
  // wraps to (85-1)%82+1 = 3 and is written "003".
  const std::string lastTwo = issue.size() > 2 ? issue.substr(issue.size() - 2) : issue;
  std::int64_t n = static_cast<std::int64_t>(toInt(lastTwo)) + offset;
  // Sequence numbers run 1 .. issuesPerDay and start again (082 + 1 is 001).
  if (issuesPerDay_ > 0 && n > issuesPerDay_) n = (n - 1) % issuesPerDay_ + 1;
  // Formatted by hand: replays do this for every plan of every draw.
  if (n >= 0 && n <= 999) return {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
  std::string text = std::to_string(n < 0 ? -n : n);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return n < 0 ? "-" + text : text;
}

std::string PlanManager::renderSlot(const PlanSlot& slot, const std::string& plannerName) const {
  std::string text;
  for (const PlanEntry& entry : slot.entries) {
    // A one-issue plan is labelled by its single issue, and a longer plan by its first and last
    // issues.
    text += slot.planLength == 1 ? entry.firstIssue + "期 "_gbk : entry.firstIssue + "-" + entry.lastIssue + "期 "_gbk;
    std::string result;
    const std::string drawShown = "<" + entry.lastDrawIssue + "期-"_gbk + entry.lastDrawNumbers + ">→"_gbk;
    if (entry.status == kHit)
      result = drawShown + "中"_gbk;
    else if (entry.status == kMiss)
      result = slot.planLength == 1 ? drawShown + "无"_gbk : "挂"_gbk;
    else
      result = "等开"_gbk;
    if (slot.displayStyle == 2) {
      text += plannerName + slot.name + " " + result + "\r\n";
    } else {
      text += plannerName + slot.name + "【"_gbk + entry.forecast + "】 "_gbk + result + "\r\n";
    }
  }
  // The two-block layout ends with the current forecast on a line of its own.
  if (slot.displayStyle == 2 && !slot.entries.empty()) text += "\r\n\r\n " + slot.entries.back().forecast + "\r\n";
  return text;
}

bool PlanManager::addFormula(const std::string& planType, const std::string& displayName, int planLength) {
  const std::unique_ptr<ForecastFormula> formula = dispatch_->create(planType, displayName);
  if (!formula) return false;
  addSlot(*formula);
  setPlanLength(planLength, displayName, true);
  return true;
}

bool PlanManager::addDraw(const std::string& issue, const std::string& numbers, int drawValue) {
  return addDraw(std::string(), issue, numbers, drawValue);
}

bool PlanManager::addDraw(const std::string& issuePrefix, const std::string& issue, const std::string& numbers,
                          int drawValue) {
  DrawnNumbers parts;
  if (!splitNumbers(numbers, parts)) return false;
  if (drawValue != 0) {
    // An older or repeated draw would be tested against plans it opened or that open after it.
    const std::optional<std::int64_t> ordinal = issueOrdinal(issuePrefix, issue, issuesPerDay_);
    // Undated draws are never refused here, and neither is any draw before the first dated one.
    if (ordinal && newestOrdinal_ && *ordinal <= *newestOrdinal_) return false;
  }
  processDraw(issuePrefix, issue, numbers, parts, drawValue);
  return true;
}

void PlanManager::processDraw(const std::string& issuePrefix, const std::string& issue, const std::string& numbers,
                              const DrawnNumbers& parts, int drawValue) {
  if (drawValue == 0) return;  // an empty history record
  const std::string currentSeq = issueSeq(issue, 0);
  const int current = toInt(currentSeq);
  // The same planner, issue and draw value always give the same seed, so replaying a history
  // reproduces its forecasts.
  const std::int32_t drawSeed = wrappingSum(wrappingSum(plannerSeed_, current), drawValue);
  const std::optional<std::int64_t> ordinal = issueOrdinal(issuePrefix, issue, issuesPerDay_);
  if (ordinal) newestOrdinal_ = ordinal;
  const std::int64_t closedAt = ordinal.value_or(-1);
  for (PlanSlot& slot : slots_) {
    // The first plan starts at this very issue and is tested against this draw at once.
    if (slot.entries.empty()) {
      // Opening from the issue before this one makes the window start at this issue; with ordinal
      // o, the window ends at ordinal o-1+planLength.
      newEntry(slot, std::to_string(static_cast<std::int64_t>(toInt(issue)) - 1), drawSeed,
               ordinal ? std::optional<std::int64_t>(*ordinal - 1) : std::nullopt);
    }
    PlanEntry& entry = slot.entries.back();
    // Example: a three-issue plan opened by the draw at ordinal 100 ends at 103, so a following
    // dated draw at 105 lies past it. Plans opened by undated draws have no lastOrdinal and never
    // take this path.
    if (ordinal && entry.lastOrdinal >= 0 && *ordinal > entry.lastOrdinal) {
      // The draws of the window are missing: it closes as the miss it would have been at its
      // last issue.  This draw lies outside it and is tested against none of its forecasts.
      entry.status = kMiss;
      entry.closedOrdinal = closedAt;
      // A plan that no draw was tested against shows its own last issue as the draw issue.
      if (entry.lastDrawIssue.empty()) entry.lastDrawIssue = entry.lastIssue;
      closeRunOutWindow(slot, issue, drawSeed, ordinal);
      continue;
    }
    entry.lastDrawIssue = currentSeq;
    entry.lastDrawNumbers = numbers;
    entry.status = slot.formula->验证预测(parts, entry.forecast) ? kHit : kMiss;
    // The window's last issue by date and number; by number alone only for undated draws.
    const bool windowEnds =
        ordinal && entry.lastOrdinal >= 0 ? *ordinal == entry.lastOrdinal : current == toInt(entry.lastIssue);
    // Only hits and plans at the end of their window record the closing draw; a plan that keeps
    // waiting stays at -1.
    if (entry.status == kHit || windowEnds) entry.closedOrdinal = closedAt;
    if (entry.status == kHit) {
      newEntry(slot, issue, drawSeed, ordinal);
    } else if (windowEnds) {
      closeRunOutWindow(slot, issue, drawSeed, ordinal);
    } else {
      // A miss inside the window is not final: the plan waits for the next draw.
      entry.status = kWaiting;
    }
  }
}

void PlanManager::closeRunOutWindow(PlanSlot& slot, const std::string& issue, std::int32_t drawSeed,
                                    std::optional<std::int64_t> ordinal) {
  // Two misses among the last three plans wipe the slot's history.
  if (wipeAfterMisses_ != 0 && countRecent(slot, kMiss, 3, 2, false)) slot.entries.clear();
  newEntry(slot, issue, drawSeed, ordinal);
}

bool PlanManager::countRecent(const PlanSlot& slot, int status, int window, int needed, bool consecutive) const {
  const int count = slot.entryCount();
  // Walks from the newest plan back through at most `window` plans; when consecutive is set, the
  // first plan with another status ends the search.
  if (count < needed) return false;
  const int oldest = std::max(1, count - window + 1);
  int found = 0;
  for (int index = count; index >= oldest; --index) {
    if (slot.entries[index - 1].status == status) {
      if (++found >= needed) return true;
    } else if (consecutive) {
      return false;
    }
  }
  return false;
}

void PlanManager::newEntry(PlanSlot& slot, const std::string& fromIssue, std::int32_t drawSeed,
                           std::optional<std::int64_t> fromOrdinal) const {
  PlanEntry entry;
  entry.firstIssue = issueSeq(fromIssue, 1);
  entry.lastIssue = issueSeq(fromIssue, slot.planLength);
  // An undated opener leaves lastOrdinal at -1, which makes processDraw judge the window by
  // sequence numbers.
  if (fromOrdinal) entry.lastOrdinal = *fromOrdinal + slot.planLength;
  // The formula seed is added so that slots whose names give different seeds get different
  // forecasts from the same draw.
  entry.forecast = slot.formula->取下期预测(wrappingSum(drawSeed, slot.formulaSeed));
  // When a cap is set, the oldest plan is dropped first, so the slot holds at most maxEntries
  // plans.
  if (maxEntries_ != 0 && slot.entryCount() >= maxEntries_) slot.entries.erase(slot.entries.begin());
  slot.entries.push_back(std::move(entry));
}

int PlanManager::findFormula(const std::string& name) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // Indices are 1-based so that 0 can mean no slot; when names repeat, the first slot with that
    // name is found.
    if (slots_[i].name == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string PlanManager::formulaNameAt(int index) const {
  return index >= 1 && index <= getSlotCount() ? slots_[index - 1].name : std::string();
}

std::string PlanManager::renderSlotAt(int index) const {
  return index >= 1 && index <= getSlotCount() ? renderSlot(slots_[index - 1], plannerName_) : std::string();
}

std::string PlanManager::renderPlanText(const std::string& name) const { return renderSlotAt(findFormula(name)); }

bool PlanManager::copySlotAt(int index, PlanSlot& out) const {
  if (index < 1 || index > getSlotCount()) return false;
  out = slots_[index - 1];
  return true;
}

bool PlanManager::copySlot(const std::string& name, PlanSlot& out) const { return copySlotAt(findFormula(name), out); }

std::string PlanManager::latestForecastAt(int index) const {
  if (index < 1 || index > getSlotCount() || slots_[index - 1].entries.empty()) return {};
  return slots_[index - 1].entries.back().forecast;
}

std::string PlanManager::latestForecast(const std::string& name) const { return latestForecastAt(findFormula(name)); }

}  // namespace k3
