#pragma once

#include "pattern.h"

#include <QObject>

#include <array>

namespace mirelo {

class GridModel;

// Whether the grid holds work that would be lost: the pattern the grid would give (as gridToTable
// would read it, so "007" and "7" are the same) against the last pattern made safe in each of the
// two places a pattern is kept, a file and the kit. The commands that make a pattern safe say so
// (setSavedPattern); every change of the grid, whichever command or undo makes it, is compared
// by itself, so an undo back to a saved pattern makes it saved again. Not a flag set by hand.
//
// Each place has its own: a restore of the kit's default pattern replaces what the kit held,
// not what the file holds, so a pattern still in its file stays saved, and one that was only in
// the kit does not.
class SavedPattern : public QObject
{
    Q_OBJECT
public:
    enum class Place
    {
        File,
        Kit,
    };

    // Starts with the grid as it stands counted as saved in both places. The grid must outlive
    // the object.
    explicit SavedPattern(const GridModel& grid, QObject* parent = nullptr);

    // The pattern now safe in `place`: opened from a file or saved to one; read from the kit or
    // written into it. The grid is compared with it from now on.
    void setSavedPattern(Place place, const PatternBytes& pattern);
    // The grid as it stands is safe in `place`.
    void markGridSaved(Place place);
    const PatternBytes& savedPattern(Place place) const;

    // The grid gives another pattern than both saved ones, or it shows what is not the user's
    // (keepWork) in place of unsaved work.
    bool isModified() const { return m_modified; }

    // The grid is about to show a pattern that is not the user's (what a failed read brought
    // in): unsaved work it holds now stays counted as unsaved while the grid shows that
    // pattern, until the grid changes again (an undo back to the work, a further edit) or a
    // pattern is made safe. Nothing happens when nothing is unsaved.
    void keepWork();
    // The work from before such a replacement is being kept.
    bool keepsWork() const { return m_keeping != Keeping::No; }

signals:
    void modifiedChanged(bool modified);
    // keepWork() took the grid's work, before the grid changes (true), or the grid or a save
    // has made it go (false).
    void keptWorkChanged(bool kept);

private:
    enum class Keeping
    {
        No,
        // The replacement is being written into the grid.
        ThroughReplacement,
        // The grid shows the replacement.
        UntilChange,
    };
    void compare();
    void gridChanged();
    void release();

    const GridModel& m_grid;
    std::array<PatternBytes, 2> m_saved{};
    bool m_modified = false;
    Keeping m_keeping = Keeping::No;
};

} // namespace mirelo
