#pragma once

#include "common/pattern.h"

#include <QObject>

namespace mirelo {

class GridModel;

// Whether the grid holds work that would be lost: the pattern the grid would give (as gridToTable
// would read it, so "007" and "7" are the same) against the last pattern that was made safe, in a
// file or in the kit. The commands that make a pattern safe say so (setSavedPattern); every
// change of the grid, whichever command or undo makes it, is compared by itself, so an undo back
// to the saved pattern makes it saved again. Not a flag set by hand.
class SavedPattern : public QObject
{
    Q_OBJECT
public:
    // Starts with the grid as it stands counted as saved. The grid must outlive the object.
    explicit SavedPattern(const GridModel& grid, QObject* parent = nullptr);

    // The pattern now safe somewhere: opened from a file or saved to one, read from the kit or
    // written into it. The grid is compared with it from now on.
    void setSavedPattern(const PatternBytes& pattern);
    // The grid as it stands is safe.
    void markGridSaved();
    const PatternBytes& savedPattern() const { return m_saved; }

    // The grid gives another pattern than the saved one.
    bool isModified() const { return m_modified; }

signals:
    void modifiedChanged(bool modified);

private:
    void compare();

    const GridModel& m_grid;
    PatternBytes m_saved{};
    bool m_modified = false;
};

} // namespace mirelo
