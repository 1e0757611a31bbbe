/*
 * Checks date-prefixed issue numbers and maps them onto one running count: days since 1970-01-01
 * times issues per day, plus the issue's place in its day. Consecutive draws therefore get
 * consecutive ordinals, even across the end of a day.
 */
#include "plan/IssueOrder.h"

#include <algorithm>

#include "text/CivilDate.h"

namespace k3 {
namespace {

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// This is only called on text that allDigits has accepted, and that text is at most eight digits
// long, so the value fits in an int.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool isDatePrefix(std::string_view prefix) {
  if (prefix.size() != 8 || !allDigits(prefix)) return false;
  const int year = number(prefix.substr(0, 4));
  const int month = number(prefix.substr(4, 2));
  const int day = number(prefix.substr(6, 2));
  return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool isIssueOfDay(std::string_view issue, int issuesPerDay) {
  if (issue.size() != 3 || !allDigits(issue)) return false;
  const int n = number(issue);
  return n >= 1 && n <= issuesPerDay;
}

std::optional<std::int64_t> issueOrdinal(std::string_view prefix, std::string_view issue, int issuesPerDay) {
  if (issuesPerDay < 1 || !isDatePrefix(prefix) || !isIssueOfDay(issue, issuesPerDay)) return std::nullopt;
  const std::int64_t day =
      daysFromCivil(number(prefix.substr(0, 4)), number(prefix.substr(4, 2)), number(prefix.substr(6, 2)));
  // Example with 82 issues a day: day d, issue 082 gives d*82+81, and day d+1, issue 001 gives
  // (d+1)*82+0, which is exactly one more.
  return day * issuesPerDay + number(issue) - 1;
}

bool isNextIssue(std::string_view prefix, std::string_view issue, std::string_view nextPrefix,
                 std::string_view nextIssue, int issuesPerDay) {
  const std::optional<std::int64_t> first = issueOrdinal(prefix, issue, issuesPerDay);
  const std::optional<std::int64_t> second = issueOrdinal(nextPrefix, nextIssue, issuesPerDay);
  return first && second && *second == *first + 1;
}

}  // namespace k3
