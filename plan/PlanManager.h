#pragma once
// The plan tracker: one slot per formula, each with the history of its plans.  Every draw
// is tested against the open plan of every slot, which then closes as a hit or a miss or
// keeps waiting; a closed plan is followed at once by a new forecast seeded by that draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plan/ForecastFormula.h"

namespace k3 {

class FormulaNameDispatch;

enum PlanStatus : int { kWaiting = 0, kMiss = 1, kHit = 2 };

struct PlanEntry {
  std::string firstIssue;  // three-digit sequence numbers of the plan's window
  std::string lastIssue;
  int status = kWaiting;
  std::string forecast;
  std::string lastDrawIssue;  // the last draw tested against this plan
  std::string lastDrawNumbers;
  // The window's last issue in the run of all draws (IssueOrder); -1 when the draws that
  // opened it came without a date prefix.
  std::int64_t lastOrdinal = -1;
  // The draw that closed the plan, as a hit or a miss, in the same run; -1 while the plan
  // waits or when that draw came without a date prefix.
  std::int64_t closedOrdinal = -1;
};

struct PlanSlot {
  std::string name;  // display name; slots are found by it
  std::unique_ptr<ForecastFormula> formula;
  std::int32_t formulaSeed = 0;
  std::vector<PlanEntry> entries;  // oldest first
  int displayStyle = 1;
  int planLength = 3;

  PlanSlot() = default;
  PlanSlot(const PlanSlot& other);
  PlanSlot& operator=(const PlanSlot& other);
  PlanSlot(PlanSlot&&) noexcept = default;
  PlanSlot& operator=(PlanSlot&&) noexcept = default;
  int entryCount() const { return static_cast<int>(entries.size()); }
};

class PlanManager {
 public:
  explicit PlanManager(const FormulaNameDispatch& dispatch);
  PlanManager(const PlanManager& other) = default;

  void reset();
  void clearEntries();
  void setWipeAfterMisses(int wipe) { wipeAfterMisses_ = wipe; }
  // onlyNamed: the slot of that name, if any; otherwise every slot.
  void setPlanLength(int length, const std::string& name, bool onlyNamed);
  void setPlanner(const std::string& name);
  void addSlot(const ForecastFormula& formula);
  int removeSlot(const std::string& name);
  std::int32_t initSlot(PlanSlot& slot) const;
  void setMaxEntries(int maxEntries) { maxEntries_ = maxEntries; }
  static bool splitNumbers(const std::string& numbers, DrawnNumbers& parts);
  std::string issueSeq(const std::string& issue, int offset) const;
  std::string renderSlot(const PlanSlot& slot, const std::string& plannerName) const;
  bool addFormula(const std::string& planType, const std::string& displayName, int planLength);
  bool addDraw(const std::string& issue, const std::string& numbers, int drawValue);
  // With the draw's date prefix a plan whose window has gone by without its draws (draws
  // missing from the history) closes as a miss instead of waiting, or hitting, outside it,
  // and a draw no newer than the last dated one since clearEntries is refused (false, nothing
  // changes): a plan is only ever tested against the draws after the one that opened it.
  bool addDraw(const std::string& issuePrefix, const std::string& issue, const std::string& numbers, int drawValue);
  bool countRecent(const PlanSlot& slot, int status, int window, int needed, bool consecutive) const;
  int findFormula(const std::string& name) const;
  std::string formulaNameAt(int index) const;
  const std::string& plannerNameText() const { return plannerName_; }
  int getSlotCount() const { return static_cast<int>(slots_.size()); }
  std::string renderSlotAt(int index) const;
  std::string renderPlanText(const std::string& name) const;
  bool copySlotAt(int index, PlanSlot& out) const;
  bool copySlot(const std::string& name, PlanSlot& out) const;
  std::string latestForecastAt(int index) const;
  std::string latestForecast(const std::string& name) const;
  void setIssuesPerDay(int issuesPerDay) { issuesPerDay_ = issuesPerDay; }

  std::int32_t plannerSeed() const { return plannerSeed_; }
  const std::vector<PlanSlot>& slots() const { return slots_; }

 private:
  void processDraw(const std::string& issuePrefix, const std::string& issue, const std::string& numbers,
                   const DrawnNumbers& parts, int drawValue);
  // fromOrdinal: the ordinal of fromIssue, when known.
  void newEntry(PlanSlot& slot, const std::string& fromIssue, std::int32_t drawSeed,
                std::optional<std::int64_t> fromOrdinal) const;
  void closeRunOutWindow(PlanSlot& slot, const std::string& issue, std::int32_t drawSeed,
                         std::optional<std::int64_t> ordinal);

  const FormulaNameDispatch* dispatch_;
  std::string plannerName_;
  std::int32_t plannerSeed_ = 0;
  std::vector<PlanSlot> slots_;
  int maxEntries_ = 0;
  int wipeAfterMisses_ = 1;
  int issuesPerDay_ = 82;
  std::optional<std::int64_t> newestOrdinal_;  // of the newest dated draw since clearEntries
};

// Seeds from the MD5 digest of a name's GBK bytes.
std::int32_t plannerSeedOf(const std::string& plannerName);
std::int32_t formulaSeedOf(const std::string& formulaName);

}  // namespace k3
