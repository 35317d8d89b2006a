#pragma once

#include "common/appstate.h"

namespace mirelo {

class GridModel;
class StatusSink;

// Slots 0 to 511 to 0x1F (mode 0, time 1); slot 512 is left alone.
void clearPatternTable(PatternTableBytes& table, StatusSink& status);

// Writes the 256 pattern bytes into the 512 data cells: the mode as "0" to "7", the time as
// "1" to "32". Each cell is made current in turn (column, then row), so the leave rule cuts a
// "32" back to "31" as soon as the next cell is visited; only the last cell (row 64, column 8),
// where the grid is left, keeps a "32" until the current cell moves again.
void tableToGrid(const PatternTableBytes& table, GridModel& grid);

// Rebuilds pattern bytes 0 to 255 from the texts of the 512 data cells, each read as
// editor/gridpattern.h tells (an empty or non-numeric cell reads as 0, a number out of range is
// clamped). Slots 256 to 512 are not touched.
void gridToTable(GridModel& grid, PatternTableBytes& table);

} // namespace mirelo
