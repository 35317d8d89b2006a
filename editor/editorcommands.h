#pragma once

#include <QObject>

namespace mirelo {

class BusyGate;
class GridModel;
class frmMain;
struct AppState;

// Wires the pattern editor's controls and menu items on the main window to the core: the grid
// view to the grid model, "バッファクリア(&C)", and the column tools above the grid (the mode
// lists, the time boxes with their "実行" buttons, the two copy buttons). Constructed once the
// main window exists; the main window, the state, the grid model and the gate must outlive it.
class EditorCommands : public QObject
{
    Q_OBJECT
public:
    EditorCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                   QObject* parent = nullptr);

    // Tools menu "バッファクリア(&C)": clears the table and shows it in the grid.
    void BufferClear();

    // Fills the four mode lists and chooses entry 0 in each, handled like the user's choice, so
    // every mode column is filled with "0".
    void InitModeLists();

    // The handlers of LED n (1 to 4).
    void modeChosen(int led, int entry);  // Combo_led: the user chose an entry
    void timeBoxChanged();                // Text_time: its text changed, by anyone
    void fillTimeFromBox(int led);        // Enter in Text_time, or Command_led
    void copyLed(int fromLed, int toLed); // Command_cp12, Command_cp21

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
