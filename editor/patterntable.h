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

// Rebuilds pattern bytes 0 to 255 from the texts of the 512 data cells, read with leadingNumber
// and rounded half to even; an empty or non-numeric cell reads as 0. Slots 256 to 512 are not
// touched.
//
// The grid's own editing never produces a mode above 7 or a number beyond 16 bits, but a cell
// text can hold anything: such a number is clamped, never rejected, so every caller gets a
// complete table. A mode is clamped to 0 to 7; a time to the 16-bit range, after which it packs
// as 32 - time in five bits like any other.
void gridToTable(GridModel& grid, PatternTableBytes& table);

} // namespace mirelo
