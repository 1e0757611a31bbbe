#pragma once
// k3plan --scoreboard: every planner's record against the exact chance for a draw history,
// the same table the draw service's trend page shows.
#include <string>

#include "data/DrawRecord.h"

namespace k3 {

class PlanScoreboard;

// True when the arguments ask for the scoreboard.
bool wantsScoreboard(int argc, char** argv);

// Reads the arguments and the draws (k3plan's draw lines, or the CSV that `k3drawd export`
// writes) and prints the table.  The exit status: 0, or 2 for bad input with a message on
// standard error and nothing on standard output.
int runScoreboard(int argc, char** argv);

// The table as text, UTF-8, for plans over `periods` issues of `history` (newest first).
std::string scoreboardText(const PlanScoreboard& board, int periods, const DrawHistory& history);

}  // namespace k3
