#include "editor/editorcommands.h"

#include "editor/gridmodel.h"
#include "editor/gridview.h"
#include "editor/patterntable.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"

#include <QAction>

namespace mirelo {

EditorCommands::EditorCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                               QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
{
    // The grid part of the main window's load: headings first, then the view sized from them.
    LayOutGrid(m_grid);
    m_main.MSFlexGrid1->setGridModel(&m_grid);

    connect(m_main.mnuBufferClear, &QAction::triggered, this, &EditorCommands::BufferClear);
}

bool EditorCommands::busy() const
{
    return m_gate.isBusy();
}

void EditorCommands::BufferClear()
{
    if (busy()) {
        return;
    }
    ClearPatternTable(m_state.PatternTable, m_main);
    TableToGrid(m_state.PatternTable, m_grid);
}

} // namespace mirelo
