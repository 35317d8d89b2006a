#pragma once

#include <QObject>
#include <QUndoStack>

namespace mirelo {

class GridModel;
struct GridStep;

// The grid's undo history: a QUndoStack of the steps the grid model reports, one per action of
// the user, each holding the texts it changed. Going back or forward puts those texts back and
// the current cell where the step began (or ended); the pattern table is never touched, the next
// write or save rebuilds it from the grid as always. Records from construction until it is
// destroyed; the grid model must outlive it.
class GridHistory : public QObject
{
    Q_OBJECT
public:
    // Steps kept; older ones are dropped. Even a step that rewrote all 512 cells holds only some
    // tens of kilobytes.
    static constexpr int stepLimit = 200;

    explicit GridHistory(GridModel& grid, QObject* parent = nullptr);
    ~GridHistory() override;

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    // One step back or forward; nothing when there is none. A cell being typed into counts as
    // a finished step: going back puts back what it held before the first key.
    void undo();
    void redo();
    // Forgets every step (the texts start-up puts in place are not the user's to undo).
    void clear();

    // While a JoinScope of a kind lives, the steps recorded join the latest step when that one
    // was recorded under the same kind right before, with nothing recorded, undone or redone
    // since: choices one after the other in one mode list (arrowing through it) are one step,
    // and going back to where the list began leaves no step at all.
    class JoinScope
    {
    public:
        JoinScope(GridHistory& history, int kind)
            : m_history(history)
        {
            m_history.m_joining = kind;
        }
        ~JoinScope() { m_history.m_joining = 0; }
        JoinScope(const JoinScope&) = delete;
        JoinScope& operator=(const JoinScope&) = delete;

    private:
        GridHistory& m_history;
    };

    // For the menu items (QUndoStack's own undo and redo actions), and for tests.
    const QUndoStack& stack() const { return m_stack; }

private:
    void push(const GridStep& step);

    GridModel& m_grid;
    QUndoStack m_stack;
    int m_joining = 0;  // the kind of the JoinScope that lives, 0 for none
    int m_lastKind = 0; // the kind the latest step was recorded under, while it may be joined
    quint64 m_serials = 0;
    bool m_pushing = false;
};

} // namespace mirelo
