// The order of issues across days, which decides whether a draw follows the newest one held.
#include <gtest/gtest.h>

#include <string>

#include "plan/IssueOrder.h"

namespace k3 {
namespace {

TEST(IssueOrder, TheNextIssueWithinADayAndAcrossTheDayBoundary) {
  struct Case {
    std::string prefix, issue, nextPrefix, nextIssue;
    bool next;
  } cases[] = {
      {"20261211", "041", "20261211", "042", true},
      {"20261211", "081", "20261211", "082", true},
      {"20261211", "082", "20261212", "001", true},   // midnight
      {"20261231", "082", "20270101", "001", true},   // the year's end
      {"20280228", "082", "20280229", "001", true},   // a leap day
      {"20270228", "082", "20270301", "001", true},   // no leap day
      {"20261211", "041", "20261211", "043", false},  // one missed
      {"20261211", "082", "20261212", "002", false},  // missed across midnight
      {"20261211", "081", "20261212", "001", false},
      {"20261211", "082", "20261211", "001", false},  // the same day's first issue is older
      {"20261211", "082", "20261213", "001", false},  // a whole day missed
      {"20261211", "041", "20261211", "041", false},
      {"20261211", "042", "20261211", "041", false},
      {"20261211", "041", "20261212", "042", false},
      // Not a date or not an issue of the day: there is no telling.
      {"", "041", "", "042", false},
      {"20261211", "41", "20261211", "42", false},
      {"20261211", "082", "20261211", "083", false},
      {"20261232", "001", "20261232", "002", false},
      {"2026121a", "001", "2026121a", "002", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isNextIssue(c.prefix, c.issue, c.nextPrefix, c.nextIssue), c.next)
        << c.prefix << "-" << c.issue << " then " << c.nextPrefix << "-" << c.nextIssue;
  }
}

TEST(IssueOrder, DatesAndIssuesOfTheDay) {
  for (const char* date : {"19700101", "20261211", "20240229", "20001231"}) EXPECT_TRUE(isDatePrefix(date)) << date;
  for (const char* notDate : {"", "2026121", "202612111", "20261300", "20261100", "20230229", "19691231", "2026-12-1",
                              "2026121 ", "+2026121"}) {
    EXPECT_FALSE(isDatePrefix(notDate)) << notDate;
  }
  for (const char* issue : {"001", "041", "082"}) EXPECT_TRUE(isIssueOfDay(issue)) << issue;
  for (const char* notIssue : {"000", "083", "41", "0041", "-01", "04a", ""}) EXPECT_FALSE(isIssueOfDay(notIssue));
  EXPECT_EQ(*issueOrdinal("19700101", "001"), 0);
  EXPECT_EQ(*issueOrdinal("19700102", "001") - *issueOrdinal("19700101", "082"), 1);
  EXPECT_LT(*issueOrdinal("20261211", "082"), *issueOrdinal("20261212", "001"));
}

}  // namespace
}  // namespace k3
