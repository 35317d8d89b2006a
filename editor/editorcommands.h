#pragma once

#include <QObject>

namespace mirelo {

class BusyGate;
class GridModel;
class frmMain;
struct AppState;

// Wires the pattern editor's controls and menu items on the main window to the core: the grid
// view to the grid model, and "バッファクリア(&C)". Constructed once the main window exists;
// the main window, the state, the grid model and the gate must outlive it.
class EditorCommands : public QObject
{
    Q_OBJECT
public:
    EditorCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                   QObject* parent = nullptr);

    // Tools menu "バッファクリア(&C)": clears the table and shows it in the grid.
    void BufferClear();

private:
    // While a kit exchange holds the gate the table is being sent or filled: the editor's
    // commands leave it alone (the main window disables them then; this covers a late event).
    bool busy() const;

    frmMain& m_main;
    AppState& m_state;
    GridModel& m_grid;
    BusyGate& m_gate;
};

} // namespace mirelo
