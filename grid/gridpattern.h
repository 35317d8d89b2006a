#pragma once

#include "pattern.h"

#include <QString>

namespace mirelo {

class GridModel;

// How the grid's texts become pattern bytes, shared by gridToTable and by what only looks at the
// grid (the preview), so that both read every text the same way: leadingNumber, rounded half to
// even, an empty or non-numeric text as 0.
//
// The grid's own editing never produces a mode above 7 or a number beyond 16 bits, but a cell
// text can hold anything: such a number is clamped, never rejected, so every reader gets a whole
// byte. A mode is clamped to 0 to 7; a time to the 16-bit range, after which it packs as
// 32 - time in five bits like any other.

// The mode (bits 7-5 of the byte) that a mode cell's text gives, 0 to 7.
int modeOfCellText(const QString& text);
// The stored time (bits 4-0) that a time cell's text gives, 0 to 31.
int storedTimeOfCellText(const QString& text);

// The 256 pattern bytes that gridToTable would build from the grid as it stands, without going
// through it: the current cell stays, no rule runs and no signal is sent. The current cell is
// read as the leave rule would leave it, since gridToTable runs that rule before it reads.
PatternBytes patternFromGridTexts(const GridModel& grid);

} // namespace mirelo
