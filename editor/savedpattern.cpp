#include "editor/savedpattern.h"

#include "editor/gridmodel.h"
#include "editor/gridpattern.h"

namespace mirelo {

SavedPattern::SavedPattern(const GridModel& grid, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_saved(patternFromGridTexts(grid))
{
    // A bulk operation rewrites hundreds of cells with the grid hidden: compared once, when it
    // shows again. A single cell's change (a key, the leave rule's cut) is compared at once; a
    // comparison costs some tens of microseconds.
    connect(&grid, &GridModel::cellTextChanged, this, [this] {
        if (!m_grid.isHidden()) {
            compare();
        }
    });
    connect(&grid, &GridModel::shown, this, &SavedPattern::compare);
}

void SavedPattern::setSavedPattern(const PatternBytes& pattern)
{
    m_saved = pattern;
    compare();
}

void SavedPattern::markGridSaved()
{
    setSavedPattern(patternFromGridTexts(m_grid));
}

void SavedPattern::compare()
{
    const bool modified = patternFromGridTexts(m_grid) != m_saved;
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}

} // namespace mirelo
