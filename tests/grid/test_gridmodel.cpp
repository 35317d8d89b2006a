/*
 * Exercises GridModel through its public calls and signals alone: cells are entered, keys sent,
 * ranges selected, and then the texts, current cell, selection and emitted signals are compared.
 * Each test builds its own grid, so no state passes from one to the next. Tests with a matching
 * _data function run once per row of its table, and QFETCH picks the columns up by name. Much of
 * the checking turns on order, because entering a cell sets the fresh flag, a first digit clears
 * it, and leaving a time cell cuts a number above 31 down to 31.
 */
#include "gridmodel.h"
#include "testmain.h"

#include <QSignalSpy>

#include <functional>

using mirelo::GridCellText;
using mirelo::GridModel;
using mirelo::GridRange;

namespace {

// Puts a text into a cell and leaves the grid on another cell, as a conversion would.
void putText(GridModel& grid, int row, int col, const QString& text)
{
    // Only the current cell can be written this way, so the helper has to move there first and
    // leaves the current cell changed for the caller.
    grid.setCurrentCell(row, col);
    grid.setCurrentText(text);
    // Moving off runs the leave rule, so a time text above 31 would arrive as "31"; callers pass
    // time texts within the limit. Row 1 goes to row 2 because setting the same cell again would
    // not count as a move.
    grid.setCurrentCell(row == 1 ? 2 : 1, col);
}

using Calls = std::function<void(GridModel&)>;

// Keys as typed: '\b' is Backspace, '\r' Enter; every other character is its own code.
void type(GridModel& grid, const QString& keys)
{
    // Each key goes to whatever cell is current at that moment. A digit accepted in a mode cell
    // moves down, so the next character of the same string lands one row lower.
    for (const QChar key : keys) {
        grid.keyPress(key.unicode());
    }
}

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs the function type
// declared as a metatype. The macro specialises a Qt template and so must stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Calls)

class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests by these private slots. A slot named like another plus "_data" is
    // not a test itself; it fills the table for that other slot, so the two names must stay
    // matched.
    void layoutHeadings();
    void currentCellChangeRunsLeaveThenEnter();
    void settingTheSameCellChangesNothing();
    void keyRule_data();
    void keyRule();
    void leaveRule_data();
    void leaveRule();
    void backspaceKeepsFreshFlag();
    void clickOnCurrentCellMakesNextDigitReplace();
    void finishEditCutsWithoutMoving();
    void hideAndShowNest();
    void selectionIsTheCurrentCellAfterEveryMove();
    void selecting_data();
    void selecting();
    void extendingRunsTheCellRulesOnTheCurrentCellAlone();
    void typingCollapsesTheSelection_data();
    void typingCollapsesTheSelection();
    void setSelectionKeepsOrMovesTheCurrentCell();
    void selectionChangesWhileHiddenAreReportedOnce();
    void cellTextsAreWrittenAsOneStep();
};

void TestGridModel::layoutHeadings()
{
    GridModel grid;
    mirelo::layOutGrid(grid);
    const QStringList headings = {"No.",       "LED1 mode", "time",      "LED2 mode", "time",
                                  "LED3 mode", "time",      "LED4 mode", "time"};
    // Row 0 holds the headings and column 0 the step numbers; the data cells are rows 1 to 64 and
    // columns 1 to 8.
    for (int col = 0; col < GridModel::colCount; ++col) {
        QCOMPARE(grid.cellText(0, col), headings.at(col));
    }
    for (int row = 1; row <= 64; ++row) {
        QCOMPARE(grid.cellText(row, 0), QString::number(row));
    }
    QCOMPARE(grid.cellText(1, 1), QString());
}

void TestGridModel::currentCellChangeRunsLeaveThenEnter()
{
    GridModel grid;
    grid.setCurrentCell(3, 4);
    grid.setCurrentText(QStringLiteral("45"));
    // The move into the cell set the flag, so this digit replaces "45" with "1" and clears it. The
    // flag found set at the end must therefore come from entering row 4.
    grid.keyPress('1'); // clears freshFlag
    QVERIFY(!grid.freshFlag());
    // When the view hears of the new cell, the old one has already been cut back.
    QString seenOnArrival;
    // Connected only after the first move, so the lambda records just the move to row 4. It reads
    // the old cell while the signal is being emitted, which shows the cut to "31" comes before the
    // signal and not after it.
    connect(&grid, &GridModel::currentCellChanged, this,
            [&] { seenOnArrival = grid.cellText(3, 4); });
    grid.setCurrentText(QStringLiteral("45"));
    grid.setCurrentRow(4);
    QCOMPARE(seenOnArrival, QStringLiteral("31"));
    QCOMPARE(grid.currentRow(), 4);
    QCOMPARE(grid.currentColumn(), 4);
    QVERIFY(grid.freshFlag());
}

void TestGridModel::settingTheSameCellChangesNothing()
{
    GridModel grid;
    grid.setCurrentCell(5, 2);
    grid.setCurrentText(QStringLiteral("45"));
    grid.keyPress('4'); // freshFlag was set by the move: "4" replaces
    QVERIFY(!grid.freshFlag());
    // The spy starts after the real move, so its count covers only the five calls below: three
    // that name the current cell and two that are out of range.
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    grid.setCurrentRow(5);
    grid.setCurrentColumn(2);
    grid.setCurrentCell(5, 2);
    grid.setCurrentRow(65); // outside the grid
    grid.setCurrentColumn(-1);
    QCOMPARE(moves.count(), 0);
    // Had one of those calls entered the cell again, the flag would be set and the next digit
    // would replace the "4" instead of extending it.
    QVERIFY(!grid.freshFlag());
    QCOMPARE(grid.currentText(), QStringLiteral("4"));
}

void TestGridModel::keyRule_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("below"); // the text of the cell one row down afterwards
    QTest::addColumn<int>("rowAfter");

    // Mode cells take one digit 0 to 5 and move down; everything else is ignored.
    QTest::newRow("mode digit replaces and moves down") << 5 << 3 << "0"
                                                        << "4"
                                                        << "4"
                                                        << "0" << 6;
    // Row 65 does not exist, so there is nowhere to move. The empty "below" text is what reading a
    // cell outside the grid must give.
    QTest::newRow("mode digit on row 64 stays") << 64 << 7 << "0"
                                                << "4"
                                                << "4"
                                                << "" << 64;
    // The "3" goes into row 5 and moves to row 6, the "2" goes into row 6 and moves to row 7. That
    // is why "below" is "2" and the final row is 7.
    QTest::newRow("mode 3 then 2 fills two rows") << 5 << 1 << "0"
                                                  << "32"
                                                  << "3"
                                                  << "2" << 7;
    QTest::newRow("mode 0 and 5 are the limits") << 5 << 1 << "3"
                                                 << "05"
                                                 << "0"
                                                 << "5" << 7;
    QTest::newRow("mode ignores 6 to 9") << 5 << 1 << "3"
                                         << "6789"
                                         << "3"
                                         << "0" << 5;
    QTest::newRow("mode ignores Backspace") << 5 << 1 << "3"
                                            << "\b"
                                            << "3"
                                            << "0" << 5;
    QTest::newRow("mode ignores C and c") << 5 << 5 << "3"
                                          << "Cc"
                                          << "3"
                                          << "0" << 5;
    QTest::newRow("mode ignores Enter and letters") << 5 << 5 << "3"
                                                    << "\ra +"
                                                    << "3"
                                                    << "0" << 5;
    // The limit of 5 applies to typed keys, not to texts already in the cell, so a 7 can be there
    // beforehand and is still replaced normally.
    QTest::newRow("mode 7 from data is overwritten by 2") << 5 << 1 << "7"
                                                          << "2"
                                                          << "2"
                                                          << "0" << 6;

    // Time cells collect digits and never move by themselves.
    QTest::newRow("time first digit replaces") << 5 << 2 << "12"
                                               << "4"
                                               << "4"
                                               << "1" << 5;
    // "45" is above 31 but stays as typed, because the limit is applied on leaving the cell and
    // not at each key.
    QTest::newRow("time later digits append") << 5 << 2 << "12"
                                              << "45"
                                              << "45"
                                              << "1" << 5;
    QTest::newRow("time takes 6 to 9") << 5 << 4 << "12"
                                       << "6789"
                                       << "6789"
                                       << "1" << 5;
    QTest::newRow("time keeps leading zeros") << 5 << 4 << "12"
                                              << "007"
                                              << "007"
                                              << "1" << 5;
    // Backspace turns "25" into "2" but leaves the fresh flag set, so the 7 replaces what remains:
    // the result is "7", not "27".
    QTest::newRow("time Backspace then digit replaces") << 5 << 6 << "25"
                                                        << "\b7"
                                                        << "7"
                                                        << "1" << 5;
    QTest::newRow("time Backspace removes last") << 5 << 6 << "25"
                                                 << "\b"
                                                 << "2"
                                                 << "1" << 5;
    QTest::newRow("time Backspace on empty") << 5 << 6 << ""
                                             << "\b\b"
                                             << ""
                                             << "1" << 5;
    QTest::newRow("time C empties") << 5 << 8 << "25"
                                    << "C"
                                    << ""
                                    << "1" << 5;
    // The 3 replaces "25" and clears the fresh flag, then c empties the cell; clearing works
    // whether or not typing has begun.
    QTest::newRow("time c empties after digits") << 5 << 8 << "25"
                                                 << "3c"
                                                 << ""
                                                 << "1" << 5;
    QTest::newRow("time ignores Enter and letters") << 5 << 8 << "25"
                                                    << "\rx-"
                                                    << "25"
                                                    << "1" << 5;
    QTest::newRow("time on row 64") << 64 << 8 << "1"
                                    << "31"
                                    << "31"
                                    << "" << 64;
}

void TestGridModel::keyRule()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(QString, below);
    QFETCH(int, rowAfter);

    GridModel grid;
    // Every row of the column gets a known text, so a key that strays into the row below shows up
    // as something other than "0" or "1".
    for (int r = 1; r <= 64; ++r) {
        putText(grid, r, col,
                GridModel::isModeColumn(col) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    putText(grid, row, col, before);
    // putText left the current cell on another row, which makes this a real move. Without that the
    // call would change nothing and the fresh flag would not be set by it.
    grid.setCurrentCell(row, col); // entering sets freshFlag
    QVERIFY(grid.freshFlag());

    type(grid, keys);
    QCOMPARE(grid.cellText(row, col), after);
    // For row 64 this reads row 65; an empty or null QString compares equal to the "" in the
    // table.
    QCOMPARE(grid.cellText(row + 1, col), below);
    QCOMPARE(grid.currentRow(), rowAfter);
    QCOMPARE(grid.currentColumn(), col);
}

void TestGridModel::leaveRule_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("45 is cut to 31") << 2 << "45"
                                     << "31";
    QTest::newRow("32 is cut to 31") << 4 << "32"
                                     << "31";
    // Comparing only the whole part would see 31 and keep the text, so the fraction has to count.
    QTest::newRow("31.5 is above 31") << 4 << "31.5"
                                      << "31";
    // The number is too large for a 64-bit integer; a conversion that fails or wraps must not let
    // it pass as small.
    QTest::newRow("a huge number") << 6 << "99999999999999999999999"
                                   << "31";
    QTest::newRow("31 stays") << 6 << "31"
                              << "31";
    // The value 7 is within the limit, so the text is kept character for character and not
    // rewritten as "7".
    QTest::newRow("leading zeros stay") << 8 << "007"
                                        << "007";
    QTest::newRow("0 stays") << 8 << "0"
                             << "0";
    QTest::newRow("empty stays") << 8 << ""
                                 << "";
    QTest::newRow("mode cells are not tested") << 1 << "45"
                                               << "45";
}

void TestGridModel::leaveRule()
{
    QFETCH(int, col);
    QFETCH(QString, before);
    QFETCH(QString, after);

    GridModel grid;
    grid.setCurrentCell(10, col);
    grid.setCurrentText(before);
    QCOMPARE(grid.currentText(), before); // nothing is tested while the cell is current
    // Column 9 is outside the grid and would be ignored, leaving the cell current and the rule
    // untested, so the last column steps back to 7.
    grid.setCurrentColumn(col == 8 ? 7 : col + 1);
    QCOMPARE(grid.cellText(10, col), after);
}

void TestGridModel::backspaceKeepsFreshFlag()
{
    GridModel grid;
    putText(grid, 8, 2, QStringLiteral("25"));
    grid.setCurrentCell(8, 2);
    // The text goes "25", "2", then empty after C, with the flag set throughout. The 7 clears it,
    // so the 8 appends and gives "78".
    grid.keyPress(8);
    QVERIFY(grid.freshFlag());
    grid.keyPress('C');
    QVERIFY(grid.freshFlag());
    grid.keyPress('7');
    QVERIFY(!grid.freshFlag());
    grid.keyPress('8');
    QCOMPARE(grid.currentText(), QStringLiteral("78"));
}

void TestGridModel::clickOnCurrentCellMakesNextDigitReplace()
{
    GridModel grid;
    grid.setCurrentCell(8, 2);
    type(grid, QStringLiteral("12"));
    QCOMPARE(grid.currentText(), QStringLiteral("12"));
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    // A click sets the fresh flag again without a move or a signal. Without it the 5 would append
    // and give "125".
    grid.click();
    QCOMPARE(moves.count(), 0);
    grid.keyPress('5');
    QCOMPARE(grid.currentText(), QStringLiteral("5"));
}

void TestGridModel::finishEditCutsWithoutMoving()
{
    GridModel grid;
    grid.setCurrentCell(1, 2);
    type(grid, QStringLiteral("45"));
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    // Applies the same limit as leaving the cell, for when the text must be final while the cell
    // stays current.
    grid.finishEdit();
    QCOMPARE(grid.currentText(), QStringLiteral("31"));
    QCOMPARE(moves.count(), 0);
}

void TestGridModel::hideAndShowNest()
{
    GridModel grid;
    QSignalSpy hidden(&grid, &GridModel::hidden);
    QSignalSpy shown(&grid, &GridModel::shown);
    grid.hide();
    {
        // The scope hides a second time and shows again on destruction. The grid stays hidden
        // after the block because the outer hide() still counts.
        const GridModel::HiddenScope inner(grid);
        QVERIFY(grid.isHidden());
    }
    QVERIFY(grid.isHidden());
    QCOMPARE(shown.count(), 0);
    grid.show();
    grid.show(); // one too many does nothing
    QVERIFY(!grid.isHidden());
    // The signals mark the outer change only: one hidden for the first hide and one shown for the
    // show that ends the last, whatever is nested between.
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 1);
}

void TestGridModel::selectionIsTheCurrentCellAfterEveryMove()
{
    GridModel grid;
    QCOMPARE(grid.selection(), GridRange::cell(1, 1));
    QSignalSpy changes(&grid, &GridModel::selectionChanged);
    grid.setCurrentCell(7, 3);
    QCOMPARE(grid.selection(), GridRange::cell(7, 3));
    grid.setCurrentRow(9);
    grid.setCurrentColumn(4);
    QCOMPARE(grid.selection(), GridRange::cell(9, 4));
    // One signal for each call: the move to (7, 3), the row change to (9, 3) and the column change
    // to (9, 4).
    QCOMPARE(changes.count(), 3);
    QCOMPARE(changes.last().at(0).value<GridRange>(), GridRange::cell(9, 4));

    // A range is made one cell again by a move, even onto the cell that is already current.
    grid.extendSelection(12, 6);
    grid.setCurrentCell(12, 6);
    QCOMPARE(grid.selection(), GridRange::cell(12, 6));
    // A heading as the current cell has no selection.
    grid.setCurrentRow(0);
    QVERIFY(grid.selection().isEmpty());
}

// Each row: the calls made, in order, from the current cell (5, 2); then the selection and
// the current cell they leave.
void TestGridModel::selecting_data()
{
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<GridRange>("selection");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");

    // GridRange lists first row, last row, first column, last column. The cell (5, 2) is the
    // anchor and (8, 5) becomes the current cell, giving rows 5 to 8 and columns 2 to 5.
    QTest::newRow("extend down and right")
        << Calls([](GridModel& g) { g.extendSelection(8, 5); }) << GridRange{5, 8, 2, 5} << 8 << 5;
    // The anchor stays at (5, 2) through both calls. The first gives rows 1 to 5 and columns 1 to
    // 2; the second is measured from the anchor again, not from (1, 1).
    QTest::newRow("extend up and left, then back past the anchor")
        << Calls([](GridModel& g) {
               g.extendSelection(1, 1);
               g.extendSelection(6, 3);
           })
        << GridRange{5, 6, 2, 3} << 6 << 3;
    // Row 65 and the number column 0 are refused whole rather than clipped, so the range and
    // current cell of the first call remain.
    QTest::newRow("extend outside the data cells is ignored")
        << Calls([](GridModel& g) {
               g.extendSelection(7, 3);
               g.extendSelection(65, 3);
               g.extendSelection(7, 0);
           })
        << GridRange{5, 7, 2, 3} << 7 << 3;
    QTest::newRow("one step keeps the column")
        << Calls([](GridModel& g) { g.selectSteps(10); }) << GridRange{10, 10, 1, 8} << 10 << 2;
    // The true argument extends from the anchor, here step 10, instead of starting anew, so steps
    // 3 to 10 are selected and the current row is 3.
    QTest::newRow("a run of steps from the one clicked")
        << Calls([](GridModel& g) {
               g.selectSteps(10);
               g.selectSteps(3, true);
           })
        << GridRange{3, 10, 1, 8} << 3 << 2;
    QTest::newRow("steps extended from a cell anchor")
        << Calls([](GridModel& g) { g.selectSteps(9, true); }) << GridRange{5, 9, 1, 8} << 9 << 2;
    // After selectSteps the selection is in whole rows: extending to (12, 7) takes only the row
    // from the target for the range, while the current cell goes to exactly (12, 7).
    QTest::newRow("whole steps stay whole while extending")
        << Calls([](GridModel& g) {
               g.selectSteps(10);
               g.extendSelection(12, 7);
           })
        << GridRange{10, 12, 1, 8} << 12 << 7;
    QTest::newRow("one column keeps the row")
        << Calls([](GridModel& g) { g.selectColumns(3); }) << GridRange{1, 64, 3, 3} << 5 << 3;
    QTest::newRow("LED2's two columns")
        << Calls([](GridModel& g) {
               g.selectColumns(3);
               g.selectColumns(4, true);
           })
        << GridRange{1, 64, 3, 4} << 5 << 4;
    // The mirror case: only column 8 shapes the range, and row 40 just places the current cell.
    QTest::newRow("whole columns stay whole while extending")
        << Calls([](GridModel& g) {
               g.selectColumns(6);
               g.extendSelection(40, 8);
           })
        << GridRange{1, 64, 6, 8} << 40 << 8;
    QTest::newRow("everything, the current cell staying")
        << Calls([](GridModel& g) { g.selectAll(); }) << GridRange{1, 64, 1, 8} << 5 << 2;
    QTest::newRow("steps and columns outside the grid are ignored")
        << Calls([](GridModel& g) {
               g.selectSteps(0);
               g.selectSteps(65);
               g.selectColumns(0);
               g.selectColumns(9);
           })
        << GridRange::cell(5, 2) << 5 << 2;
}

void TestGridModel::selecting()
{
    QFETCH(Calls, calls);
    QFETCH(GridRange, selection);
    QFETCH(int, row);
    QFETCH(int, col);

    GridModel grid;
    grid.setCurrentCell(5, 2);
    calls(grid);
    QCOMPARE(grid.selection(), selection);
    QCOMPARE(grid.currentRow(), row);
    QCOMPARE(grid.currentColumn(), col);
    // Holds for every row of the table: the current cell lies inside the selection, whichever call
    // made it.
    QVERIFY(grid.selection().contains(grid.currentRow(), grid.currentColumn()));
    // The inner parentheses are needed because the preprocessor would otherwise split the braces
    // at their commas into extra macro arguments.
    QCOMPARE(grid.isAllSelected(), selection == (GridRange{1, 64, 1, 8}));
}

void TestGridModel::extendingRunsTheCellRulesOnTheCurrentCellAlone()
{
    GridModel grid;
    putText(grid, 3, 4, QStringLiteral("25"));
    grid.setCurrentCell(2, 2);
    type(grid, QStringLiteral("45"));
    // Extending moves the current cell from (2, 2) to (4, 4), so it runs the same leave and enter
    // rules as a plain move, while (2, 2) remains the anchor.
    grid.extendSelection(4, 4);
    QCOMPARE(grid.cellText(2, 2), QStringLiteral("31")); // the cell left
    QVERIFY(grid.freshFlag());
    QCOMPARE(grid.selection(), (GridRange{2, 4, 2, 4}));

    // Keys work on the current cell, and a digit makes it the only one selected.
    type(grid, QStringLiteral("7"));
    QCOMPARE(grid.cellText(4, 4), QStringLiteral("7"));
    // This cell was inside the range when the 7 was typed; keeping "25" shows a key does not write
    // to the whole selection.
    QCOMPARE(grid.cellText(3, 4), QStringLiteral("25"));
    QCOMPARE(grid.selection(), GridRange::cell(4, 4));
}

void TestGridModel::typingCollapsesTheSelection_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("collapses");
    QTest::newRow("mode digit") << 3 << int('4') << true;
    QTest::newRow("mode key it ignores") << 3 << int('7') << false;
    QTest::newRow("mode Backspace, ignored") << 3 << 8 << false;
    QTest::newRow("time digit") << 4 << int('9') << true;
    // No text has been put into this cell, so the key collapses the range even with nothing to
    // remove. What counts is that the column accepts the key.
    QTest::newRow("time Backspace") << 4 << 8 << true;
    QTest::newRow("time C") << 4 << int('c') << true;
    QTest::newRow("time Enter, ignored") << 4 << 13 << false;
    QTest::newRow("time letter, ignored") << 4 << int('x') << false;
}

void TestGridModel::typingCollapsesTheSelection()
{
    QFETCH(int, col);
    QFETCH(int, key);
    QFETCH(bool, collapses);
    GridModel grid;
    // Starting in the other of columns 3 and 4 makes the range cover both, rows 10 to 20, with the
    // current cell at (10, col).
    grid.setCurrentCell(20, col == 3 ? 4 : 3);
    grid.extendSelection(10, col);
    grid.keyPress(key);
    // A mode digit moves down afterwards; the selection is wherever the current cell is then.
    const GridRange expected =
        collapses ? GridRange::cell(grid.currentRow(), col) : GridRange::spanning(20, 3, 10, 4);
    QCOMPARE(grid.selection(), expected);
}

void TestGridModel::setSelectionKeepsOrMovesTheCurrentCell()
{
    GridModel grid;
    grid.setCurrentCell(6, 4);
    type(grid, QStringLiteral("45"));
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);

    // Holding the current cell: it stays, and so does its unfinished text.
    grid.setSelection({3, 9, 2, 5});
    QCOMPARE(grid.selection(), (GridRange{3, 9, 2, 5}));
    QCOMPARE(moves.count(), 0);
    QCOMPARE(grid.currentText(), QStringLiteral("45"));
    QVERIFY(!grid.freshFlag());

    // Not holding it: the current cell moves to the range's first cell, with the cell rules.
    grid.setSelection({40, 70, 7, 12}); // clipped to the grid
    QCOMPARE(grid.selection(), (GridRange{40, 64, 7, 8}));
    QCOMPARE(grid.currentRow(), 40);
    QCOMPARE(grid.currentColumn(), 7);
    QCOMPARE(grid.cellText(6, 4), QStringLiteral("31"));
    QVERIFY(grid.freshFlag());

    // A range wholly outside the grid and an empty one are both ignored, so the earlier selection
    // stays.
    grid.setSelection({70, 80, 1, 8}); // nothing of it in the grid
    grid.setSelection(GridRange{});
    QCOMPARE(grid.selection(), (GridRange{40, 64, 7, 8}));

    // Extending goes on from the corner away from the current cell.
    grid.extendSelection(50, 8);
    QCOMPARE(grid.selection(), (GridRange{50, 64, 8, 8}));
}

void TestGridModel::selectionChangesWhileHiddenAreReportedOnce()
{
    GridModel grid;
    // Starts from the full selection, before the spy exists, so the final single cell is a real
    // change from what was last reported.
    grid.selectAll();
    QSignalSpy changes(&grid, &GridModel::selectionChanged);
    {
        const GridModel::HiddenScope hidden(grid);
        for (int row = 1; row <= 64; ++row) {
            grid.setCurrentCell(row, 3);
        }
        QCOMPARE(changes.count(), 0);
    }
    // The signal comes when the scope ends and carries the selection as it is then, not one of
    // those passed through on the way.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<GridRange>(), GridRange::cell(64, 3));
}

void TestGridModel::cellTextsAreWrittenAsOneStep()
{
    GridModel grid;
    mirelo::layOutGrid(grid);
    grid.setRecording(true);
    grid.setCurrentCell(10, 2);
    type(grid, QStringLiteral("45"));
    grid.extendSelection(12, 4);
    type(grid, QStringLiteral("99")); // the current cell is being typed into
    // Typing the 99 collapsed the range to (12, 4). This range holds that cell, so it stays
    // current with its text still unfinished when the write begins.
    grid.setSelection({10, 12, 2, 4});
    QSignalSpy steps(&grid, &GridModel::stepRecorded);
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    QSignalSpy shown(&grid, &GridModel::shown);

    grid.setCellTexts({{1, 2, QStringLiteral("32")},
                       {1, 3, QStringLiteral("7")},
                       {2, 4, QStringLiteral("45")},
                       {3, 6, QStringLiteral("5")},
                       {0, 1, QStringLiteral("heading")}, // not a data cell
                       {65, 1, QStringLiteral("9")},
                       {12, 4, QStringLiteral("32")}}); // the current cell itself

    QCOMPARE(grid.cellText(1, 2), QStringLiteral("31")); // as the leave rule leaves it
    QCOMPARE(grid.cellText(1, 3), QStringLiteral("7"));  // mode cells are not tested
    QCOMPARE(grid.cellText(2, 4), QStringLiteral("31"));
    QCOMPARE(grid.cellText(3, 6), QStringLiteral("5"));
    QCOMPARE(grid.cellText(0, 1), QStringLiteral("LED1 mode"));
    QCOMPARE(grid.cellText(12, 4), QStringLiteral("31"));
    QCOMPARE(grid.cellText(10, 2), QStringLiteral("31")); // left before, by extending

    QCOMPARE(moves.count(), 0);
    QCOMPARE(grid.currentRow(), 12);
    QCOMPARE(grid.currentColumn(), 4);
    QCOMPARE(grid.selection(), (GridRange{10, 12, 2, 4}));
    QVERIFY(grid.freshFlag());
    // All the writes share one hide and show, so the view is told to update once and not per cell.
    QCOMPARE(shown.count(), 1);
    // The cut of the "99" finishes its typing; then one step for all the writes, in which the
    // current cell, already "31", is no change.
    QCOMPARE(steps.count(), 2);
    QVERIFY(steps.at(0).at(0).value<mirelo::GridStep>().continues);
    const auto write = steps.at(1).at(0).value<mirelo::GridStep>();
    // Of the seven entries, (0, 1) and (65, 1) are skipped and (12, 4) is no change, which leaves
    // (1, 2), (1, 3), (2, 4) and (3, 6).
    QCOMPARE(write.changes.size(), std::size_t(4));
    QCOMPARE(write.beginSelection, (GridRange{10, 12, 2, 4}));
    QCOMPARE(write.endSelection, (GridRange{10, 12, 2, 4}));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// must be included after it; without that its meta-object code would be missing.
MIRELO_TEST_MAIN_CORE(TestGridModel)
#include "test_gridmodel.moc"
