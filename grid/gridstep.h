#pragma once

#include "gridrange.h"

#include <QString>

#include <vector>

namespace mirelo {

// What one action did to the grid's data cells, as the undo history keeps it: every cell it
// changed with its text before and after, as shown (so "007", an empty cell or a "45" not yet
// left come back exactly), and the current cell and the selection when the action began and
// when it ended.
struct GridStep
{
    struct Change
    {
        int row = 0;
        int col = 0;
        QString before;
        QString after;
    };

    std::vector<Change> changes;
    int beginRow = 0;
    int beginCol = 0;
    int endRow = 0;
    int endCol = 0;
    GridRange beginSelection;
    GridRange endSelection;
    // A change that finishes the latest step rather than starting one: a further key in the
    // cell being typed into, or the leave rule's cut of the cell where the latest step ended
    // (the user's cell, when a table conversion wrote a "32" into it). It joins that step when
    // the step ended on this cell; otherwise it stands on its own.
    bool continues = false;
};

} // namespace mirelo
