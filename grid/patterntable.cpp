#include "patterntable.h"

#include "gridmodel.h"
#include "gridpattern.h"

namespace mirelo {

void clearPatternTable(PatternBytes& table)
{
    table.fill(clearedPatternByte);
}

void tableToGrid(const PatternBytes& table, GridModel& grid)
{
    const GridModel::VisitScope visits(grid);
    int i = 0;
    for (int r = GridModel::firstStepRow; r <= GridModel::lastStepRow; ++r) {
        for (int c = 1; c <= 8; ++c) {
            grid.setCurrentColumn(c);
            grid.setCurrentRow(r);
            const quint8 b = table[static_cast<std::size_t>(i)];
            if (GridModel::isModeColumn(c)) {
                grid.setCurrentText(QString::number(patternMode(b)));
            } else {
                grid.setCurrentText(QString::number(patternTime(b)));
                ++i;
            }
        }
    }
}

void gridToTable(GridModel& grid, PatternBytes& table)
{
    const GridModel::VisitScope visits(grid);
    int i = 0;
    int byte = 0;
    for (int r = GridModel::firstStepRow; r <= GridModel::lastStepRow; ++r) {
        for (int c = 1; c <= 8; ++c) {
            grid.setCurrentColumn(c);
            grid.setCurrentRow(r);
            if (GridModel::isModeColumn(c)) {
                // The mode replaces the whole byte: the time bits start from 0.
                byte = modeOfCellText(grid.currentText()) * patternModeUnit;
            } else {
                byte |= storedTimeOfCellText(grid.currentText());
                table[static_cast<std::size_t>(i)] = static_cast<quint8>(byte);
                ++i;
            }
        }
    }
}

} // namespace mirelo
