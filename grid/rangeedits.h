#pragma once

#include "gridrange.h"

#include <QString>

#include <optional>

namespace mirelo {

class GridModel;
struct ClipboardBlock;

// The editing commands that work on a range of cells rather than on the current cell: paste,
// clear, and inserting and removing steps. Each is one action of the grid model
// (GridModel::setCellTexts): one step of the history, one redraw, the current cell and the
// selection left where they are, texts written as the leave rule leaves them. None of them
// changes anything when it refuses.

enum class CellKind { Mode, Time };

CellKind cellKindOfColumn(int col);

// The cleared state of a cell, as "バッファクリア(&C)" leaves it: "0" in a mode cell, "1" in a
// time cell.
QString clearedCellText(int col);

struct PasteResult
{
    enum class Outcome {
        Pasted,
        // A value its cell cannot take; nothing was changed. `row`, `column` and `text` name
        // the first one, in reading order.
        BadValue,
        // One value to fill a range with, and no cell of its kind in the range.
        NoCellOfItsKind,
    };
    Outcome outcome = Outcome::Pasted;
    int pasted = 0;   // cells written (including those that already held the value)
    int leftOut = 0;  // cells of the text that fell past step 64 or past LED4's time
    int row = 0;
    int column = 0;
    QString text;
};

// Pastes a block read from the clipboard with its first cell on the selection's first cell.
// Every value that lands is checked first: a mode cell takes a whole number 0 to 7 and a time
// cell 1 to 32 (which the leave rule then makes 31), written as plain digits. What falls past
// the grid's edges is left out and counted.
// A block of one value pasted onto a selection of more than one cell fills every selected cell
// of its kind instead: `oneCellKind` when the copy said which kind it came from, otherwise the
// kind of the selection's first cell.
PasteResult pasteBlock(GridModel& grid, const ClipboardBlock& block,
                       std::optional<CellKind> oneCellKind = std::nullopt);

// Makes every cell of the range the cleared state. Returns the number of cells in the range.
int clearCells(GridModel& grid, const GridRange& range);

struct StepShiftResult
{
    int steps = 0;     // steps inserted or removed, on each LED moved
    int firstLed = 0;  // the LEDs moved, 1 to 4
    int lastLed = 0;
    // Steps pushed past step 64 by an insert that held something other than the cleared
    // state on any of the LEDs moved; lost for good, but for undo.
    int lostSteps = 0;
};

// Inserts as many cleared steps as the range has rows, above its first row, on the LEDs
// whose columns it touches; the steps below move down and those pushed past step 64 fall off.
StepShiftResult insertSteps(GridModel& grid, const GridRange& range);

// Removes the range's rows on the LEDs whose columns it touches; the steps below move up and
// cleared steps come in at step 64.
StepShiftResult removeSteps(GridModel& grid, const GridRange& range);

} // namespace mirelo
