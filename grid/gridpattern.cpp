#include "gridpattern.h"

#include "utilities.h"
#include "gridmodel.h"

namespace mirelo {

namespace {

// The number a cell holds, as the whole number the table is built from.
int cellNumber(const QString& text, int lowest, int highest)
{
    const double value = roundHalfEven(leadingNumber(text));
    // Compared as doubles first: an infinity or a huge value has no integer form.
    if (!(value >= lowest)) {
        return lowest;
    }
    if (value > highest) {
        return highest;
    }
    return static_cast<int>(value);
}

} // namespace

int modeOfCellText(const QString& text)
{
    return cellNumber(text, 0, 7);
}

int storedTimeOfCellText(const QString& text)
{
    return (32 - cellNumber(text, -32768, 32767)) & patternStoredTimeBits;
}

PatternBytes patternFromGridTexts(const GridModel& grid)
{
    const auto text = [&grid](int row, int col) {
        return row == grid.currentRow() && col == grid.currentColumn()
                   ? grid.textAfterLeaving(row, col)
                   : grid.cellText(row, col);
    };
    PatternBytes pattern{};
    for (int step = 0; step < 64; ++step) {
        const int row = GridModel::firstStepRow + step;
        for (int led = 0; led < 4; ++led) {
            const int modeCol = 2 * led + 1;
            pattern[static_cast<std::size_t>(patternIndex(step, led))] =
                static_cast<quint8>(modeOfCellText(text(row, modeCol)) * patternModeUnit |
                                    storedTimeOfCellText(text(row, modeCol + 1)));
        }
    }
    return pattern;
}

} // namespace mirelo
