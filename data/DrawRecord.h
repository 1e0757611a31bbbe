#pragma once
// One draw as the data service delivers it, and the pair of the latest and the next draw.
#include <string>
#include <vector>

namespace k3 {

struct DrawRecord {
  std::string issuePrefix;  // leading part of the full issue number
  std::string issue;        // three-digit issue number of the day, e.g. "041"
  std::string drawTime;     // local time, "1970-01-01 08:00:00"
  std::string numbers;      // three dice separated by commas, e.g. "2,5,6"
  int drawValue = 0;        // seeds the forecasts; 0 marks an empty record

  bool operator==(const DrawRecord&) const = default;
};

struct DrawPair {
  DrawRecord latest;  // the latest draw with a result
  DrawRecord next;    // the next scheduled draw: prefix, issue and time only
};

// Newest draw first.
using DrawHistory = std::vector<DrawRecord>;

}  // namespace k3
