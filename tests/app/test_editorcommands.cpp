/*
 * Drives the editor's commands through a real main window and checks what they leave in the
 * pattern table and the grid. The table holds one byte for each LED of each step, the grid the
 * same pattern as text, and the commands carry values between the two. Each test builds its own
 * Fixture, acts through buttons, boxes and keys or calls a command directly, then reads back
 * columns, table bytes and the message panel. Several tests first bring the state away from its
 * cleared values, so that a command that did nothing would be noticed.
 */
#include "editorcommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "pattern.h"
#include "columnfill.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "paintcounter.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using mirelo::GridModel;
using mirelo::test::parts;

namespace {

using mirelo::test::PaintCounter;

// The main window with the editor's commands wired, as start-up leaves it.
struct Fixture
{
    // Runs once all members are built. The table is cleared before it is copied, so that the grid
    // starts with the cleared pattern. The mode lists are not set up here; tests that need their
    // entries call initModeLists().
    Fixture()
    {
        mirelo::clearPatternTable(table);
        mirelo::tableToGrid(table, grid);
        main.show();
    }

    // Rows and columns count from 1. LED n has its mode in column 2n - 1 and its time in column
    // 2n, so LED3 uses columns 5 and 6. The comparison is of text: "05" and "5" differ.
    bool columnReads(int col, const QString& text) const
    {
        for (int row = 1; row <= 64; ++row) {
            if (grid.cellText(row, col) != text) {
                return false;
            }
        }
        return true;
    }

    // The order of these members matters: the window is built on the gate, and the commands on all
    // the others. Being last, the commands are also destroyed first, while what they work on still
    // exists.
    mirelo::PatternBytes table{};
    mirelo::BusyGate gate;
    GridModel grid;
    mirelo::MainWindow main{gate};
    mirelo::EditorCommands commands{main, table, grid, gate};
};

} // namespace

class TestEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void gridIsLaidOutOnTheWindow();
    void bufferClearResetsTableAndGrid();
    void commandsWaitForTheGate();
    void modeListsStartOnEntryZero();
    void choosingAModeFillsTheColumn();
    void timeBoxFillsOnEnterAndOnItsButton();
    void timeBoxThatFillsNothingIsEmptiedToo_data();
    void timeBoxThatFillsNothingIsEmptiedToo();
    void fillCutsTheCellBeingEdited();
    void copyButtons();
};

namespace {

// Expected after any change of a time box, valid or not, and not only after a bad entry.
const QString rangeText = QStringLiteral("設定範囲は、1≦n≦31です。");

} // namespace

void TestEditorCommands::gridIsLaidOutOnTheWindow()
{
    Fixture f;
    QCOMPARE(parts(f.main).patternGrid->gridModel(), &f.grid);
    // The model counts its columns from 0, so section 2 is the grid's column 3.
    QCOMPARE(parts(f.main).patternGrid->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("LED2 mode"));
    QVERIFY(f.columnReads(1, QStringLiteral("0")));
    QVERIFY(f.columnReads(8, QStringLiteral("1")));
}

void TestEditorCommands::bufferClearResetsTableAndGrid()
{
    Fixture f;
    // Moves both table and grid away from the cleared pattern, since the fixture starts out
    // cleared and the test would otherwise pass without the command.
    f.table.fill(0x00);
    mirelo::tableToGrid(f.table, f.grid);
    f.main.setStatusText(mirelo::StatusPanel::Message, QString());

    parts(f.main).clearBufferAction->trigger();
    // The upper three bits of a byte are the mode and the lower five are 32 minus the time. Mode 0
    // and time 1 give 0 and 31, which is 0x1F.
    QVERIFY(f.table == mirelo::filledPattern(0x1F));
    for (int col = 1; col <= 8; ++col) {
        QVERIFY(f.columnReads(col, col % 2 ? QStringLiteral("0") : QStringLiteral("1")));
    }
    QCOMPARE(f.main.statusText(mirelo::StatusPanel::Message),
             QStringLiteral("バッファーをクリアしました。"));
}

void TestEditorCommands::commandsWaitForTheGate()
{
    Fixture f;
    // The grid is deliberately not refreshed, so table and grid disagree. A command that copied in
    // either direction while the gate is held would change one of the values checked below.
    f.table.fill(0x00);
    // Kept in a variable until the end of the test so that the calls below are made while the gate
    // is held.
    const auto hold = f.gate.tryHold();
    // The window disables the menu then; a late call leaves the table being exchanged alone.
    f.commands.clearBuffer();
    f.commands.copyLed(1, 2);
    f.commands.modeChosen(1, 3);
    parts(f.main).timeBoxes[0]->setText(QStringLiteral("12"));
    f.commands.fillTime(1, QStringLiteral("12"));
    QCOMPARE(f.table[0], quint8{0x00});
    QVERIFY(f.columnReads(1, QStringLiteral("0")));
    QVERIFY(f.columnReads(2, QStringLiteral("1")));
}

void TestEditorCommands::modeListsStartOnEntryZero()
{
    Fixture f;
    // Puts another mode in every mode column, so that the reset to 0 by initModeLists() can be
    // seen.
    for (int col : {1, 3, 5, 7}) {
        mirelo::fillModeColumn(f.grid, col, 4);
    }
    // An arbitrary cell away from the start; setting up the lists rewrites whole columns and must
    // leave the selection where it was.
    f.grid.setCurrentCell(9, 6);
    f.commands.initModeLists();
    const QStringList entries = {"0 - all off", "1 - off>on",     "2 - on>off",
                                 "3 - all on",  "4 - off>on>off", "5 - auto"};
    for (QComboBox* list : parts(f.main).modeLists) {
        QVERIFY(!list->isEditable());
        QCOMPARE(list->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(list->itemText(i), entries.at(i));
        }
        QCOMPARE(list->currentText(), QStringLiteral("0 - all off"));
    }
    for (int col : {1, 3, 5, 7}) {
        QVERIFY(f.columnReads(col, QStringLiteral("0")));
    }
    QCOMPARE(f.grid.currentRow(), 9);
    QCOMPARE(f.grid.currentColumn(), 6);
}

void TestEditorCommands::choosingAModeFillsTheColumn()
{
    Fixture f;
    f.commands.initModeLists();
    f.grid.setCurrentCell(20, 4);
    QVERIFY(QTest::qWaitForWindowExposed(&f.main));
    // Index 1 is LED2, whose mode is in column 3.
    QComboBox* list = parts(f.main).modeLists[1];
    list->showPopup();
    QAbstractItemView* popup = list->view();
    QTRY_VERIFY(popup->isVisible());
    // The list stands on entry 0, so three steps down reach entry 3.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(popup, Qt::Key_Down);
    }
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(list->currentText(), QStringLiteral("3 - all on"));
    QVERIFY(f.columnReads(3, QStringLiteral("3")));
    QVERIFY(f.columnReads(1, QStringLiteral("0")));
    QCOMPARE(f.grid.currentRow(), 20);
    QCOMPARE(f.grid.currentColumn(), 4);
    QVERIFY(f.grid.freshFlag());
}

void TestEditorCommands::timeBoxFillsOnEnterAndOnItsButton()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.main));
    // The paints due from showing the window are let through first, so that the counter sees only
    // those caused by the fill.
    mirelo::test::deliverPendingPaints();
    PaintCounter paints(parts(f.main).patternGrid->viewport());
    QLineEdit* box = parts(f.main).timeBoxes[0];

    // Typing alone brings up the range message, even though 12 is within the range.
    QTest::keyClicks(box, QStringLiteral("12"));
    QCOMPARE(f.main.statusText(mirelo::StatusPanel::Message), rangeText);
    // Emptied so that the message found after Return can only come from the fill.
    f.main.setStatusText(mirelo::StatusPanel::Message, QString());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(f.columnReads(2, QStringLiteral("12")));
    QCOMPARE(box->text(), QString());
    // The program's own emptying is a change of the box too.
    QCOMPARE(f.main.statusText(mirelo::StatusPanel::Message), rangeText);
    QCOMPARE(f.grid.currentRow(), 1);
    QCOMPARE(f.grid.currentColumn(), 1);
    mirelo::test::deliverPendingPaints();
    // The fill changes 64 cells, but the view must be repainted once, not once per cell.
    QCOMPARE(paints.count, 1);

    // A negative entry is not turned away like 0 or 32: "-5" fills the column with 7. The button
    // must take the same path as Return.
    QTest::keyClicks(box, QStringLiteral("-5"));
    QTest::mouseClick(parts(f.main).timeFillButtons[0], Qt::LeftButton);
    QVERIFY(f.columnReads(2, QStringLiteral("7")));
    QCOMPARE(box->text(), QString());

    QLineEdit* fourth = parts(f.main).timeBoxes[3];
    QTest::keyClicks(fourth, QStringLiteral("05x")); // three characters at most
    QCOMPARE(fourth->text(), QStringLiteral("05x"));
    QTest::keyClick(fourth, Qt::Key_Backspace);
    // Key_Enter is the keypad's key, a different one from Key_Return. The text is filled in as
    // typed, with its leading zero.
    QTest::keyClick(fourth, Qt::Key_Enter);
    QVERIFY(f.columnReads(8, QStringLiteral("05")));
    QVERIFY(f.columnReads(2, QStringLiteral("7")));
}

void TestEditorCommands::timeBoxThatFillsNothingIsEmptiedToo_data()
{
    // The values just outside the range of 1 to 31 on either side, and no number at all.
    QTest::addColumn<QString>("typed");
    QTest::newRow("32") << "32";
    QTest::newRow("0") << "0";
    QTest::newRow("empty box") << "";
}

void TestEditorCommands::timeBoxThatFillsNothingIsEmptiedToo()
{
    QFETCH(QString, typed);
    Fixture f;
    QLineEdit* box = parts(f.main).timeBoxes[2];
    QTest::keyClicks(box, typed);
    f.main.setStatusText(mirelo::StatusPanel::Message, QString());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(f.columnReads(6, QStringLiteral("1")));
    QCOMPARE(box->text(), QString());
    // Expected for the empty box too, where nothing was typed and emptying it changes no text.
    QCOMPARE(f.main.statusText(mirelo::StatusPanel::Message), rangeText);
}

void TestEditorCommands::fillCutsTheCellBeingEdited()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.main));
    mirelo::PatternGridView* view = parts(f.main).patternGrid;
    const QModelIndex cell = view->model()->index(4, 3); // row 5, LED2 time
    // The click goes to the cell's place in the viewport, so the cell has to be scrolled into view
    // first.
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    QTest::keyClicks(view, QStringLiteral("45"));
    // While it is being edited the cell keeps what was typed, even above 31.
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("45"));

    QTest::keyClicks(parts(f.main).timeBoxes[0], QStringLiteral("12"));
    QTest::keyClick(parts(f.main).timeBoxes[0], Qt::Key_Return);
    // The fill was for LED1, yet it also ends the edit in LED2's cell and cuts its 45 to the
    // largest time, 31.
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("31"));
    QVERIFY(f.columnReads(2, QStringLiteral("12")));
}

void TestEditorCommands::copyButtons()
{
    Fixture f;
    // Only the grid is changed here, not the table. The copy can therefore succeed only if the
    // button takes the grid into the table first.
    mirelo::fillModeColumn(f.grid, 1, 4);
    mirelo::fillTimeColumn(f.grid, 2, QStringLiteral("020"));
    mirelo::fillModeColumn(f.grid, 5, 2);
    QTest::mouseClick(parts(f.main).copyLed1To2Button, Qt::LeftButton);
    QVERIFY(f.columnReads(3, QStringLiteral("4")));
    QVERIFY(f.columnReads(4, QStringLiteral("20")));
    QVERIFY(f.columnReads(2, QStringLiteral("20"))); // redrawn from the table
    QVERIFY(f.columnReads(5, QStringLiteral("2")));
    // Step 1, LED2: mode 4 in the upper three bits is 0x80, and 32 - 20 = 12 in the lower five is
    // 0x0C.
    QCOMPARE(f.table[1], quint8{0x8C});

    // LED2 now differs from LED1 in its mode, so the copy back has something to show; the time of
    // 20 is the same on both sides.
    mirelo::fillModeColumn(f.grid, 3, 1);
    QTest::mouseClick(parts(f.main).copyLed2To1Button, Qt::LeftButton);
    QVERIFY(f.columnReads(1, QStringLiteral("1")));
    QVERIFY(f.columnReads(2, QStringLiteral("20")));
}

MIRELO_TEST_MAIN(TestEditorCommands)
#include "test_editorcommands.moc"
