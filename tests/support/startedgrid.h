#pragma once

#include "pattern.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "savedpattern.h"

#include <QString>

#include <memory>

namespace mirelo::test {

// The grid as start-up leaves it: the cleared pattern, saved, and the history recording; with
// typing into a cell as the grid's keys do it.
struct StartedGrid
{
    GridModel grid;
    std::unique_ptr<SavedPattern> saved;
    std::unique_ptr<GridHistory> history;

    StartedGrid()
    {
        layOutGrid(grid);
        tableToGrid(filledPattern(clearedPatternByte), grid);
        saved = std::make_unique<SavedPattern>(grid);
        history = std::make_unique<GridHistory>(grid);
    }

    void type(int row, int col, const QString& keys)
    {
        grid.setCurrentCell(row, col);
        grid.click();
        for (const QChar key : keys) {
            grid.keyPress(key.unicode());
        }
    }
};

} // namespace mirelo::test
