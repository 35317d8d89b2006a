#pragma once

#include "pattern.h"
#include "generatordialog.h"
#include "gridhistory.h"

#include <QObject>

namespace mirelo {

class BusyGate;
class GridModel;
class MainWindow;

// Wires the pattern editor's controls and menu items on the main window to the core: the grid
// view to the grid model, "バッファクリア(&C)", the column tools above the grid (the mode
// lists, the time boxes with their "実行" buttons, the two copy buttons), and the Edit menu's
// "元に戻す(&U)" and "やり直し(&R)" to the grid's history, which it keeps: every change of the
// grid, whichever command makes it, is a step there. It also runs the Edit menu's commands on
// the grid's selection (cut, copy, paste, delete, select all, insert and remove steps),
// moving the grid's clipboard text to and from the system clipboard, and opens the generator
// dialog of "パターン生成(&G)...". Constructed once the main window exists; the main window, the
// pattern table, the grid model and the gate must outlive it.
class EditorCommands : public QObject
{
    Q_OBJECT
public:
    EditorCommands(MainWindow& main, PatternBytes& table, GridModel& grid, BusyGate& gate,
                   QObject* parent = nullptr);

    // Tools menu "バッファクリア(&C)": clears the table and shows it in the grid.
    void clearBuffer();

    // Fills the four mode lists and chooses entry 0 in each, handled like the user's choice, so
    // every mode column is filled with "0".
    void initModeLists();

    // The handlers of LED n (1 to 4).
    void modeChosen(int led, int entry);         // modeLists: the user chose an entry
    void timeBoxChanged();                       // a time box's text changed, by anyone
    void fillTime(int led, const QString& text); // Enter in a time box, or its "実行"
    void copyLed(int fromLed, int toLed);        // the two copy buttons

    // "パターン生成(&G)...": the generator dialog for the selected steps (every step when one cell
    // is selected), and on "OK" its cells written into the grid as one step. The dialog keeps the
    // user's last choices for the next time.
    void generatePattern();
    // The dialog while it is open (for tests), else null.
    GeneratorDialog* generatorDialog() const { return m_generatorDialog; }

    // A step back or forward, as the Edit menu's undo and redo (Ctrl+Z; Ctrl+Y and
    // Ctrl+Shift+Z) take it; nothing while the gate is held.
    void undo();
    void redo();
    GridHistory& history() { return m_history; }

    // The range commands, on the grid's selection; each writes its result to the message
    // panel, and a paste that is refused leaves every cell as it was and beeps.
    void cut();
    void copy();
    void paste();
    void deleteCells();
    void selectAll();
    void insertSteps();
    void removeSteps();

signals:
    // The buffer was cleared: the grid holds a new pattern.
    void patternReplaced();

private:
    void updateEditActions();
    // While a kit exchange holds the gate the table is being sent or filled: the editor's
    // commands leave it alone (the main window disables them then; this covers a late event).
    bool busy() const;

    MainWindow& m_main;
    PatternBytes& m_table;
    GridModel& m_grid;
    BusyGate& m_gate;
    GridHistory m_history;
    GeneratorChoices m_generatorChoices;
    GeneratorDialog* m_generatorDialog = nullptr;
    bool m_clipboardHasText = false;
};

} // namespace mirelo
