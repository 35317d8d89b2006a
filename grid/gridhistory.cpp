#include "gridhistory.h"

#include "gridmodel.h"
#include "gridstep.h"

#include <QUndoCommand>

#include <algorithm>

namespace mirelo {

namespace {

// One step on the stack. It is pushed once the grid already shows its result, so the stack's
// first redo does nothing.
class GridStepCommand : public QUndoCommand
{
public:
    GridStepCommand(GridModel& grid, GridStep step, bool joinsTheLatest, quint64 serial)
        : m_grid(grid)
        , m_step(std::move(step))
        , m_joins(joinsTheLatest)
        , m_serial(serial)
    {}

    // Which push made it.
    quint64 serial() const { return m_serial; }

    int id() const override { return 1; }

    void undo() override { m_grid.showStepStart(m_step); }

    void redo() override
    {
        if (m_pushed) {
            m_grid.showStepEnd(m_step);
        }
        m_pushed = true;
    }

    // Takes in a change that finishes this step: a further key in the cell this step ended on,
    // or the leave rule's cut of it. A step that ends up changing nothing (a cell typed back to
    // what it held) is dropped by the stack.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* command = static_cast<const GridStepCommand*>(other);
        if (command->m_joins) {
            join(command->m_step);
            return true;
        }
        const GridStep& next = command->m_step;
        if (!next.continues || next.changes.size() != 1) {
            return false;
        }
        const GridStep::Change& change = next.changes.front();
        if (change.row != m_step.endRow || change.col != m_step.endCol) {
            return false;
        }
        auto mine = std::find_if(m_step.changes.begin(), m_step.changes.end(),
                                 [&change](const GridStep::Change& c) {
                                     return c.row == change.row && c.col == change.col;
                                 });
        if (mine == m_step.changes.end()) {
            m_step.changes.push_back(change);
        } else if (mine->after != change.before) {
            // Not the text this step left there: something else came in between.
            return false;
        } else {
            mine->after = change.after;
            if (mine->after == mine->before) {
                m_step.changes.erase(mine);
            }
        }
        setObsolete(m_step.changes.empty());
        return true;
    }

private:
    // A whole step that follows this one takes its place: this step's texts before, the next
    // step's texts after.
    void join(const GridStep& next)
    {
        for (const GridStep::Change& change : next.changes) {
            auto mine = std::find_if(m_step.changes.begin(), m_step.changes.end(),
                                     [&change](const GridStep::Change& c) {
                                         return c.row == change.row && c.col == change.col;
                                     });
            if (mine == m_step.changes.end()) {
                m_step.changes.push_back(change);
            } else {
                mine->after = change.after;
            }
        }
        std::erase_if(m_step.changes,
                      [](const GridStep::Change& c) { return c.before == c.after; });
        m_step.endRow = next.endRow;
        m_step.endCol = next.endCol;
        m_step.endSelection = next.endSelection;
        setObsolete(m_step.changes.empty());
    }

    GridModel& m_grid;
    GridStep m_step;
    bool m_joins = false;
    quint64 m_serial = 0;
    bool m_pushed = false;
};

// The serial of the step on top of the stack, 0 when there is none.
quint64 topSerial(const QUndoStack& stack)
{
    const auto* top = static_cast<const GridStepCommand*>(stack.command(stack.index() - 1));
    return top ? top->serial() : 0;
}

} // namespace

GridHistory::GridHistory(GridModel& grid, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
{
    m_stack.setUndoLimit(stepLimit);
    connect(&m_grid, &GridModel::stepRecorded, this, &GridHistory::push);
    // Going back or forward, by whatever means (the stack's own actions too), ends what a
    // JoinScope may join.
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] {
        if (!m_pushing) {
            m_lastKind = 0;
        }
    });
    m_grid.setRecording(true);
}

GridHistory::~GridHistory()
{
    m_grid.setRecording(false);
}

void GridHistory::push(const GridStep& step)
{
    const bool joins = m_joining != 0 && m_joining == m_lastKind && m_stack.canUndo() &&
                       m_stack.index() == m_stack.count();
    const quint64 before = topSerial(m_stack);
    const quint64 serial = ++m_serials;
    m_pushing = true;
    m_stack.push(new GridStepCommand(m_grid, step, joins, serial));
    m_pushing = false;
    const quint64 after = topSerial(m_stack);
    // The step on top may be joined when it is this kind's own: pushed as a step of its own,
    // or joined and still there. A step that came back to where it began is gone, and one that
    // continued the typing before it (the leave rule's cut as a fill begins) belongs to that.
    m_lastKind = after == serial || (joins && after == before) ? m_joining : 0;
}

void GridHistory::undo()
{
    m_grid.endTyping();
    m_stack.undo();
}

void GridHistory::redo()
{
    m_grid.endTyping();
    m_stack.redo();
}

void GridHistory::clear()
{
    m_grid.endTyping();
    m_lastKind = 0;
    m_stack.clear();
}

} // namespace mirelo
