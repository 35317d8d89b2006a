#pragma once

#include "pattern.h"

#include <QString>

namespace mirelo {

class GridModel;

// The bulk tools above the grid. Each visits the cells it works on by making them current
// (column, then row), with the grid hidden so that the view redraws once, and first applies the
// leave rule to the cell the user was editing, so an unfinished time above 31 is cut back before
// anything reads it. Afterwards the current cell and the selection are where the user had them
// (GridModel::VisitScope) and freshFlag is set.

// Writes the mode's digit into rows 1 to 64 of a mode column (1, 3, 5 or 7). Any other column
// or a mode outside 0 to 7 changes nothing.
void fillModeColumn(GridModel& grid, int column, int mode);

// Applies a typed time to rows 1 to 64 of a time column (2, 4, 6 or 8).
// - Absolute (not beginning with "+" or "-"): when leadingNumber(text) lies from 1 to 31 the
//   text is written unchanged into every cell ("05" stays "05"); otherwise nothing is written.
// - Relative (beginning with "+" or "-"): the step is leadingNumber(text) rounded half to even
//   ("+" alone is 0). Each cell whose text is a number in full (surrounding blanks allowed) gets
//   the sum written as a plain number when it lies from 1 to 31; every other cell keeps its
//   text, with no clamping. A cell that is not a number in full (empty, "5ab") is left as it is:
//   there is no value to shift.
// Any other column changes nothing.
void fillTimeColumn(GridModel& grid, int column, const QString& text);

// Copies one LED's steps onto another (LEDs 1 to 4): the table is rebuilt from the grid, the
// whole pattern byte (mode and stored time) of each step copied, and the grid redrawn from the
// table. The other LEDs keep what gridToTable gave them.
void copyLedSteps(GridModel& grid, PatternBytes& table, int fromLed, int toLed);

} // namespace mirelo
