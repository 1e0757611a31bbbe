#pragma once
// The rules of the draw history that the main window keeps: newest draw first.
#include "data/DrawRecord.h"
#include "data/DrawTable.h"

namespace k3 {

// Exactly `count` records: the table's rows in order, then empty records when the table has
// fewer rows.  Rows beyond `count` are left out, so the history never outgrows what was asked.
DrawHistory createDrawHistory(const DrawTable& table, int count);

// A copy of `draw` becomes the newest record; no record is removed.
void insertNewestDraw(DrawHistory& history, const DrawRecord& draw);

}  // namespace k3
