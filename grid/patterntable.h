#pragma once

#include "pattern.h"

namespace mirelo {

class GridModel;

// Every byte to mode 0, time 1.
void clearPatternTable(PatternBytes& table);

// Writes the 256 pattern bytes into the 512 data cells: the mode as "0" to "7", the time as
// "1" to "32". Each cell is made current in turn (column, then row), so the leave rule cuts a
// "32" back to "31" as soon as the next cell is visited, the last one (row 64, column 8) when
// the current cell goes back to where the user was; only the user's own cell keeps a "32"
// until it is left.
void tableToGrid(const PatternBytes& table, GridModel& grid);

// Rebuilds the 256 pattern bytes from the texts of the 512 data cells, each read as
// gridpattern.h tells (an empty or non-numeric cell reads as 0, a number out of range is
// clamped).
void gridToTable(GridModel& grid, PatternBytes& table);

} // namespace mirelo
