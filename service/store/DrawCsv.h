#pragma once
// The CSV form of the draw history: what export writes and import reads, so that the two
// round-trip.
#include <string>
#include <string_view>
#include <vector>

#include "service/draws/Draw.h"

namespace k3::drawd {

inline constexpr std::string_view kDrawCsvHeader = "prefix,issue,draw_time,dice1,dice2,dice3";

struct DrawCsvImport {
  std::vector<Draw> draws;          // in file order
  std::vector<int> lines;           // the line of each draw, for messages about its place
  std::vector<std::string> errors;  // "line N: ..."; nothing is to be stored when any
};

// Every row is checked: an 8-digit date prefix, issue 1..82 (leading zeros optional),
// "YYYY-MM-DD HH:MM:SS" on the prefix's day, dice 1..6, and no issue twice.
DrawCsvImport parseDrawCsv(std::string_view text);

// Header line, then one line per draw in the given order.
std::string formatDrawCsv(const std::vector<Draw>& draws);

// "2,5,6" (or "256") to three dice; false unless exactly three dice 1..6.
bool parseNumbers(std::string_view text, std::array<int, 3>& dice);

}  // namespace k3::drawd
