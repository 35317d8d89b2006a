/*
 * Works out the edits that paste, clear, insert and remove make to a range of grid cells. Each
 * command first gathers its cell writes in a list, reading or checking whatever it needs, and then
 * hands the whole list to GridModel::setCellTexts in one call. That order lets a paste refuse with
 * the grid untouched, and lets a shift read old texts that its own writes would otherwise replace.
 * Inserting and removing share shiftSteps and differ only in where a row's new text comes from.
 */
#include "rangeedits.h"

#include "gridclipboard.h"
#include "gridmodel.h"
#include "gridpattern.h"

#include <vector>

namespace mirelo {

namespace {

constexpr int lastDataColumn = GridModel::colCount - 1;
constexpr int highestMode = 7;
constexpr int highestTime = 32;

// A whole number written as plain digits, blanks already taken away; nothing else is one (no
// sign, no point, no exponent, no empty text). Past 999 only "too large" matters.
std::optional<int> wholeNumber(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // The cap is applied after each digit, so text of any length cannot overflow: "9999" goes
        // 9, 99, 999, 1000, and further digits leave it at 1000.
        value = std::min(value * 10 + (c.unicode() - u'0'), 1000);
    }
    return value;
}

// Compares the packed pattern byte, not the texts, so different spellings of the same values count
// alike.
bool isCleared(const QString& modeText, const QString& timeText)
{
    return (modeOfCellText(modeText) * patternModeUnit | storedTimeOfCellText(timeText)) ==
           clearedPatternByte;
}

StepShiftResult shiftSteps(GridModel& grid, const GridRange& range, bool insert)
{
    const GridRange cells =
        range.clippedTo(GridModel::firstStepRow, GridModel::lastStepRow, 1, lastDataColumn);
    if (cells.isEmpty()) {
        return {};
    }
    const int count = cells.rowCount();
    StepShiftResult result{count, cells.firstLed(), cells.lastLed(), 0};
    // LED n has its mode in column 2n-1 and its time in column 2n, so a range touching only one of
    // them still moves both: LEDs 1 to 2 give columns 1 to 4.
    const int firstCol = 2 * result.firstLed - 1;
    const int lastCol = 2 * result.lastLed;
    // Past step 64 there are cleared steps to move up; the grid itself is read as it will be
    // once its current cell is left.
    const auto textOf = [&grid](int row, int col) {
        return row <= GridModel::lastStepRow ? grid.textAfterLeaving(row, col)
                                             : clearedCellText(col);
    };

    // All reads come before the write. Written in place, an insert would read back rows it had
    // already overwritten.
    std::vector<GridCellText> writes;
    // With rows 10 to 12 (count 3), an insert clears 10 to 12 and row 13 takes row 10's text. A
    // removal gives row 10 the text of row 13, and rows 62 to 64 read past the end and come out
    // cleared.
    for (int row = cells.firstRow; row <= GridModel::lastStepRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            QString text;
            if (!insert) {
                text = textOf(row + count, col);
            } else if (row < cells.firstRow + count) {
                text = clearedCellText(col);
            } else {
                text = textOf(row - count, col);
            }
            writes.push_back({row, col, std::move(text)});
        }
    }
    if (insert) {
        // The last count rows have nowhere to go: with a count of 3, these are rows 62 to 64.
        const int firstLost = std::max(cells.firstRow, GridModel::lastStepRow + 1 - count);
        for (int row = firstLost; row <= GridModel::lastStepRow; ++row) {
            for (int col = firstCol; col < lastCol; col += 2) {
                if (!isCleared(textOf(row, col), textOf(row, col + 1))) {
                    ++result.lostSteps;
                    // A step counts once, however many of its LEDs held something.
                    break;
                }
            }
        }
    }
    grid.setCellTexts(writes);
    return result;
}

} // namespace

CellKind cellKindOfColumn(int col)
{
    return GridModel::isModeColumn(col) ? CellKind::Mode : CellKind::Time;
}

QString clearedCellText(int col)
{
    return GridModel::isModeColumn(col) ? QStringLiteral("0") : QStringLiteral("1");
}

PasteResult pasteBlock(GridModel& grid, const ClipboardBlock& block,
                       std::optional<CellKind> oneCellKind)
{
    PasteResult result;
    const GridRange target = grid.selection();
    if (target.isEmpty() || block.lines.empty()) {
        return result;
    }
    std::vector<GridCellText> writes;
    // Adds the cell's write, or makes the result the refusal that names it.
    const auto take = [&result, &writes](int row, int col, const QString& text) {
        const bool mode = GridModel::isModeColumn(col);
        const std::optional<int> value = wholeNumber(text);
        if (!value || *value < (mode ? 0 : shortestTime) || *value > (mode ? highestMode : highestTime)) {
            result = PasteResult{PasteResult::Outcome::BadValue, 0, 0, row, col, text};
            return false;
        }
        // Writing the number back drops leading zeros: "007" is stored as "7".
        writes.push_back({row, col, QString::number(*value)});
        return true;
    };

    if (block.isOneCell() && target.cellCount() > 1) {
        const CellKind kind = oneCellKind.value_or(cellKindOfColumn(target.firstColumn));
        const QString& text = block.lines.front().front();
        for (int row = target.firstRow; row <= target.lastRow; ++row) {
            for (int col = target.firstColumn; col <= target.lastColumn; ++col) {
                // Cells of the other kind are skipped unchecked: a time value of 20 pasted over
                // columns 1 to 4 fills columns 2 and 4.
                if (cellKindOfColumn(col) == kind && !take(row, col, text)) {
                    return result;
                }
            }
        }
        if (writes.empty()) {
            result.outcome = PasteResult::Outcome::NoCellOfItsKind;
            return result;
        }
    } else {
        // Starts from the fields the block itself reports as left out, so both losses appear in
        // one total.
        int leftOut = block.fieldsLeftOut;
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            const QStringList& line = block.lines[i];
            for (qsizetype j = 0; j < line.size(); ++j) {
                const int row = target.firstRow + static_cast<int>(i);
                const int col = target.firstColumn + static_cast<int>(j);
                // Tested before the value is checked, so a bad value beyond the edges is counted
                // and does not refuse the paste.
                if (row > GridModel::lastStepRow || col > lastDataColumn) {
                    ++leftOut;
                } else if (!take(row, col, line.at(j))) {
                    return result;
                }
            }
        }
        result.leftOut = leftOut;
    }
    result.pasted = static_cast<int>(writes.size());
    grid.setCellTexts(writes);
    return result;
}

int clearCells(GridModel& grid, const GridRange& range)
{
    const GridRange cells =
        range.clippedTo(GridModel::firstStepRow, GridModel::lastStepRow, 1, lastDataColumn);
    std::vector<GridCellText> writes;
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
        for (int col = cells.firstColumn; col <= cells.lastColumn; ++col) {
            writes.push_back({row, col, clearedCellText(col)});
        }
    }
    // A range with no data cells makes no grid action at all.
    if (!writes.empty()) {
        grid.setCellTexts(writes);
    }
    return cells.cellCount();
}

StepShiftResult insertSteps(GridModel& grid, const GridRange& range)
{
    return shiftSteps(grid, range, true);
}

StepShiftResult removeSteps(GridModel& grid, const GridRange& range)
{
    // lostSteps stays 0 for a removal, even when the removed steps held something.
    return shiftSteps(grid, range, false);
}

} // namespace mirelo
