#include "editor/gridhistory.h"

#include "editor/gridmodel.h"
#include "editor/gridstep.h"

#include <QUndoCommand>

#include <algorithm>

namespace mirelo {

namespace {

// One step on the stack. It is pushed once the grid already shows its result, so the stack's
// first redo does nothing.
class GridStepCommand : public QUndoCommand
{
public:
    GridStepCommand(GridModel& grid, GridStep step)
        : m_grid(grid)
        , m_step(std::move(step))
    {}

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
        const GridStep& next = static_cast<const GridStepCommand*>(other)->m_step;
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
    GridModel& m_grid;
    GridStep m_step;
    bool m_pushed = false;
};

} // namespace

GridHistory::GridHistory(GridModel& grid, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
{
    m_stack.setUndoLimit(stepLimit);
    connect(&m_grid, &GridModel::stepRecorded, this, &GridHistory::push);
    m_grid.setRecording(true);
}

GridHistory::~GridHistory()
{
    m_grid.setRecording(false);
}

void GridHistory::push(const GridStep& step)
{
    m_stack.push(new GridStepCommand(m_grid, step));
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
    m_stack.clear();
}

} // namespace mirelo
