#pragma once
// The three text forms in which the data service delivers draws: the recent-draws text of
// the "select_draw" reply, the newest-draw items of the "newestdraw" reply and the body of
// the newest-issue address.
#include <string>
#include <string_view>
#include <vector>

#include "data/DrawRecord.h"
#include "data/DrawTable.h"

namespace k3 {

// Cuts the draws out of the whole "select_draw" reply: from just after the inner member
// `data\":\"` up to the backslash before the reply's last `"}"`, with each six-character
// line break `\\r\\n` turned into CR LF (no other escape is undone).  A reply that lacks
// either mark, or has them in the wrong order, gives an empty text.
std::string extractRecentDrawsText(std::string_view reply);

// One row per CR LF line, one column per "|+|" field.  False, and the table unchanged, for an
// empty text and for a malformed one: lines with different field counts or fewer than five
// fields would otherwise shift fields into the wrong columns.
bool buildDrawTable(std::string_view text, DrawTable& table);

// Columns 1 to 5 of a row as issuePrefix, issue, drawTime, numbers and drawValue (a text that
// is not a number gives 0).  A row outside the table gives an empty record.
DrawRecord drawRecordFromRow(const DrawTable& table, int row);

// The newest-draw text cut at "| |".
std::vector<std::string> splitNewestDrawItems(std::string_view text);

// Fills `latest` from items 1 to 5 and `next` from items 6 to 8; the numbers and drawValue of
// `next` keep their values.  False, and the pair unchanged, unless there are exactly 8 items.
bool fillDrawPair(const std::vector<std::string>& items, DrawPair& pair);

// Whether the newest-issue text names `draw`: its date and number ("20261211041"), blanks and
// line ends around it ignored.  A text of three characters at most is taken for the number
// alone (a service that leaves the date out), and then only the number can be compared.
bool newestIssueNames(std::string_view text, const DrawRecord& draw);

}  // namespace k3
