#include "savedpattern.h"

#include "gridmodel.h"
#include "gridpattern.h"

namespace mirelo {

SavedPattern::SavedPattern(const GridModel& grid, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
{
    m_saved.fill(patternFromGridTexts(grid));
    // A bulk operation rewrites hundreds of cells with the grid hidden: compared once, when it
    // shows again. A single cell's change (a key, the leave rule's cut) is compared at once; a
    // comparison costs some tens of microseconds.
    connect(&grid, &GridModel::cellTextChanged, this, [this] {
        if (!m_grid.isHidden()) {
            gridChanged();
        }
    });
    connect(&grid, &GridModel::shown, this, &SavedPattern::gridChanged);
}

void SavedPattern::setSavedPattern(Place place, const PatternBytes& pattern)
{
    m_saved[static_cast<std::size_t>(place)] = pattern;
    release();
    compare();
}

void SavedPattern::keepWork()
{
    if (!m_modified || m_keeping != Keeping::No) {
        return;
    }
    m_keeping = Keeping::ThroughReplacement;
    emit keptWorkChanged(true);
}

void SavedPattern::gridChanged()
{
    // The replacement is one bulk operation, reported once as it is shown: it keeps the work.
    // The next change is the user's, and the grid speaks for itself again.
    if (m_keeping == Keeping::ThroughReplacement) {
        m_keeping = Keeping::UntilChange;
    } else {
        release();
    }
    compare();
}

void SavedPattern::release()
{
    if (m_keeping != Keeping::No) {
        m_keeping = Keeping::No;
        emit keptWorkChanged(false);
    }
}

void SavedPattern::markGridSaved(Place place)
{
    setSavedPattern(place, patternFromGridTexts(m_grid));
}

const PatternBytes& SavedPattern::savedPattern(Place place) const
{
    return m_saved[static_cast<std::size_t>(place)];
}

void SavedPattern::compare()
{
    const PatternBytes grid = patternFromGridTexts(m_grid);
    const bool modified = (grid != m_saved[0] && grid != m_saved[1]) || keepsWork();
    if (modified != m_modified) {
        m_modified = modified;
        emit modifiedChanged(modified);
    }
}

} // namespace mirelo
