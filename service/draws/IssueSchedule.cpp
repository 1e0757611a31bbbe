/*
 * Converts between draw slots, each a date plus an issue from 1 to 82, and Beijing times, using
 * the fixed timetable constants. It steps from one slot to the next or previous one, carrying over
 * day ends, finds the slot due at a given moment, and parses a stored prefix into a slot.
 */
#include "service/draws/IssueSchedule.h"

namespace k3::drawd {

std::int64_t drawTimeOf(const IssueSlot& slot) {
  // Issue 1 gives minute 520 (08:40); issue 82 gives 520 + 81 × 10 = 1330, which is 22:10.
  const int minuteOfDay = kFirstDrawMinuteOfDay + (slot.issue - 1) * kDrawIntervalMinutes;
  return unixFromBeijing({slot.date, minuteOfDay / 60, minuteOfDay % 60, 0});
}

std::string drawTimeTextOf(const IssueSlot& slot) { return formatDateTime(beijingFromUnix(drawTimeOf(slot))); }

std::string prefixOf(const IssueSlot& slot) { return formatDatePrefix(slot.date); }

IssueSlot nextSlot(const IssueSlot& slot) {
  if (slot.issue < kIssuesPerDay) return {slot.date, slot.issue + 1};
  return {addDays(slot.date, 1), 1};
}

IssueSlot previousSlot(const IssueSlot& slot) {
  if (slot.issue > 1) return {slot.date, slot.issue - 1};
  return {addDays(slot.date, -1), kIssuesPerDay};
}

IssueSlot latestSlotAt(std::int64_t unixSeconds) {
  const BeijingDateTime local = beijingFromUnix(unixSeconds);
  const int secondOfDay = local.hour * 3600 + local.minute * 60 + local.second;
  const int first = kFirstDrawMinuteOfDay * 60;
  // Before 08:40 the latest draw is the previous day's last one.
  if (secondOfDay < first) return {addDays(local.date, -1), kIssuesPerDay};
  // At 09:05:00, 32700 − 31200 = 1500 seconds, 1500 / 600 = 2, so the issue is 3 (due 09:00);
  // after 22:10 the result is capped at 82.
  const int issue = 1 + (secondOfDay - first) / (kDrawIntervalMinutes * 60);
  return {local.date, issue < kIssuesPerDay ? issue : kIssuesPerDay};
}

IssueSlot firstSlotAfter(std::int64_t unixSeconds) { return nextSlot(latestSlotAt(unixSeconds)); }

std::optional<IssueSlot> slotOf(std::string_view prefix, int issue) {
  const auto date = parseDatePrefix(prefix);
  // An issue out of range is refused even when the date parses.
  if (!date || issue < 1 || issue > kIssuesPerDay) return std::nullopt;
  return IssueSlot{*date, issue};
}

}  // namespace k3::drawd
