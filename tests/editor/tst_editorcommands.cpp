/*
 * Checks the editor's commands on a real main window: that building them puts the grid on the
 * window, that clearing the buffer resets table, grid and status text together, and that a held
 * gate stops the clearing. Each test has its own Fixture, so no state passes between them.
 */
#include "editor/editorcommands.h"
#include "editor/gridmodel.h"
#include "editor/gridview.h"
#include "editor/patterntable.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"
#include "testmain.h"

#include <QAction>

using mirelo::GridModel;

namespace {

// The main window with the editor's commands wired, as start-up leaves it.
struct Fixture
{
    Fixture()
    {
        // The table is reset first and then copied to the grid, so both start out equal.
        mirelo::ClearPatternTable(state.PatternTable, main);
        mirelo::TableToGrid(state.PatternTable, grid);
        main.show();
    }

    bool columnReads(int col, const QString& text) const
    {
        for (int row = 1; row <= 64; ++row) {
            if (grid.cellText(row, col) != text) {
                return false;
            }
        }
        return true;
    }

    // Declared in the order of need: main takes the gate, and commands takes all four.
    mirelo::AppState state;
    mirelo::BusyGate gate;
    GridModel grid;
    mirelo::frmMain main{gate};
    mirelo::EditorCommands commands{main, state, grid, gate};
};

} // namespace

class TestEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void gridIsLaidOutOnTheWindow();
    void bufferClearResetsTableAndGrid();
    void commandsWaitForTheGate();
};

void TestEditorCommands::gridIsLaidOutOnTheWindow()
{
    Fixture f;
    QCOMPARE(f.main.MSFlexGrid1->gridModel(), &f.grid);
    // The model's sections count from 0 without the grid's fixed column, so section 2 is grid
    // column 3.
    QCOMPARE(f.main.MSFlexGrid1->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("LED2 mode"));
    QVERIFY(f.columnReads(1, QStringLiteral("0")));
    QVERIFY(f.columnReads(8, QStringLiteral("1")));
}

void TestEditorCommands::bufferClearResetsTableAndGrid()
{
    Fixture f;
    f.state.PatternTable.fill(0x00);
    mirelo::TableToGrid(f.state.PatternTable, f.grid);
    // Emptied so that the text found later can only come from the clearing.
    f.main.SetStatusText(mirelo::messagePanel, QString());

    f.main.mnuBufferClear->trigger();
    for (int i = 0; i < 512; ++i) {
        QCOMPARE(f.state.PatternTable[static_cast<std::size_t>(i)], quint8{0x1F});
    }
    // The byte after the 512 is cleared to 0x00, not 0x1F.
    QCOMPARE(f.state.PatternTable[512], quint8{0x00});
    for (int col = 1; col <= 8; ++col) {
        QVERIFY(f.columnReads(col, col % 2 ? QStringLiteral("0") : QStringLiteral("1")));
    }
    QCOMPARE(f.main.statusText(mirelo::messagePanel),
             QStringLiteral("バッファーをクリアしました。"));
}

void TestEditorCommands::commandsWaitForTheGate()
{
    Fixture f;
    f.state.PatternTable.fill(0x00);
    // Kept in a variable so that it outlives the call below.
    const auto hold = f.gate.tryHold();
    // The window disables the menu then; a late call leaves the table being exchanged alone.
    f.commands.BufferClear();
    // A clearing that went through would have left 0x1F here.
    QCOMPARE(f.state.PatternTable[0], quint8{0x00});
}

MIRELO_TEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
