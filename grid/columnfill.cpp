/*
 * Changes whole columns of the grid at once. The two fills walk the current cell down rows 1 to 64
 * and write through it, while the LED copy goes by way of the pattern table and redraws the grid
 * from that. Each opens a VisitScope before it reads or writes a cell, so a half-typed time is
 * finished first.
 */
#include "columnfill.h"

#include "utilities.h"
#include "gridmodel.h"
#include "patterntable.h"

#include <cmath>

namespace mirelo {

namespace {

QString numberText(double value)
{
    if (value == std::floor(value)) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', 15);
}

} // namespace

void fillModeColumn(GridModel& grid, int column, int mode)
{
    if (!GridModel::isModeColumn(column) || mode < 0 || mode > 7) {
        return;
    }
    const GridModel::VisitScope visits(grid);
    const QString digit = QString::number(mode);
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        grid.setCurrentColumn(column);
        grid.setCurrentRow(row);
        grid.setCurrentText(digit);
    }
}

void fillTimeColumn(GridModel& grid, int column, const QString& text)
{
    if (!GridModel::isTimeColumn(column)) {
        return;
    }
    const bool relative = text.startsWith(u'+') || text.startsWith(u'-');
    const double typed = leadingNumber(text);
    // A shift is always whole: "+2.5" moves by 2 and "+3.5" by 4.
    const double step = roundHalfEven(typed);
    const bool absoluteInRange = typed >= shortestTime && typed <= longestTime;

    const GridModel::VisitScope visits(grid);
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        grid.setCurrentColumn(column);
        grid.setCurrentRow(row);
        if (!relative) {
            if (absoluteInRange) {
                grid.setCurrentText(text);
            }
            continue;
        }
        const std::optional<double> value = textAsNumber(grid.currentText());
        if (!value) {
            continue;
        }
        const double sum = *value + step;
        // With "+3" a "28" becomes "31" but a "30" stays, so a following "-3" need not restore the
        // column.
        if (sum >= shortestTime && sum <= longestTime) {
            grid.setCurrentText(numberText(sum));
        }
    }
}

void copyLedSteps(GridModel& grid, PatternBytes& table, int fromLed, int toLed)
{
    if (fromLed < 1 || fromLed > 4 || toLed < 1 || toLed > 4) {
        return;
    }
    const GridModel::VisitScope visits(grid);
    // The table may be older than the grid; without this the redraw below would bring back its old
    // texts.
    gridToTable(grid, table);
    for (int step = 0; step < 64; ++step) {
        table[static_cast<std::size_t>(patternIndex(step, toLed - 1))] =
            table[static_cast<std::size_t>(patternIndex(step, fromLed - 1))];
    }
    tableToGrid(table, grid);
}

} // namespace mirelo
