#pragma once
// One stored draw: the service's own record, from which every reply format is rendered.
#include <array>
#include <string>

namespace k3::drawd {

struct Draw {
  std::string prefix;    // the draw day, "YYYYMMDD"
  int issue = 0;         // 1..82
  std::string drawTime;  // Beijing time, "YYYY-MM-DD HH:MM:SS"
  std::array<int, 3> dice{};

  int sum() const { return dice[0] + dice[1] + dice[2]; }
  std::string issueText() const;    // "041"
  std::string numbersText() const;  // "2,5,6"
  bool operator==(const Draw&) const = default;
};

// Three digits with leading zeros: the issue as the client compares it.
std::string issueText(int issue);

}  // namespace k3::drawd
