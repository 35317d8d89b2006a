/*
 * Checks how a grid of 64 rows takes keys, moves its current cell and cuts texts. The tests drive
 * a GridModel without a view: they choose a current cell, feed it texts or key codes, and compare
 * the cell texts, the position, the fresh flag and the signals sent. Two rules run through them.
 * Entering a cell sets the fresh flag, which makes the next digit in a time column replace the
 * text instead of extending it; leaving a cell in a time column cuts a number above 31 to 31.
 * Every test builds its own GridModel, so no state passes between them.
 */
#include "editor/gridmodel.h"
#include "testmain.h"

#include <QSignalSpy>

using mirelo::GridModel;

namespace {

// Puts a text into a cell and leaves the grid on another cell, as a conversion would.
void putText(GridModel& grid, int row, int col, const QString& text)
{
    // setCurrentText takes no position, so the cell has to be current first. The closing move to
    // row 1 or 2 is a real change of cell and so runs the leave rule: in a time column "45" would
    // end up as "31". Texts meant to survive there must be 31 or less.
    grid.setCurrentCell(row, col);
    grid.setCurrentText(text);
    grid.setCurrentCell(row == 1 ? 2 : 1, col);
}

// Keys as typed: '\b' is Backspace, '\r' Enter; every other character is its own code.
void type(GridModel& grid, const QString& keys)
{
    for (const QChar key : keys) {
        grid.keyPress(key.unicode());
    }
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot whose name ends in _data
// fills the table for the slot named without that ending, which then runs once for each row.
class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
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
};

void TestGridModel::layoutHeadings()
{
    GridModel grid;
    mirelo::layOutGrid(grid);
    const QStringList headings = {"No.",       "LED1 mode", "time",      "LED2 mode", "time",
                                  "LED3 mode", "time",      "LED4 mode", "time"};
    // Row 0 holds the headings and column 0 the row numbers. at() takes no index past the end of
    // the list, so a further column in GridModel needs a further heading here.
    for (int col = 0; col < GridModel::colCount; ++col) {
        QCOMPARE(grid.cellText(0, col), headings.at(col));
    }
    for (int row = 1; row <= 64; ++row) {
        QCOMPARE(grid.cellText(row, 0), QString::number(row));
    }
    // Laying out the grid writes the headings and row numbers but leaves the cells themselves
    // empty, not "0".
    QCOMPARE(grid.cellText(1, 1), QString());
}

void TestGridModel::currentCellChangeRunsLeaveThenEnter()
{
    GridModel grid;
    grid.setCurrentCell(3, 4);
    grid.setCurrentText(QStringLiteral("45"));
    grid.keyPress('1'); // clears freshFlag
    QVERIFY(!grid.freshFlag());
    // When the view hears of the new cell, the old one has already been cut back.
    QString seenOnArrival;
    // Connected only now, so the moves above are not seen. Both objects live in one thread, so the
    // lambda runs inside setCurrentRow, at the moment of the signal; reading the old cell there
    // shows whether the cut came before or after it.
    connect(&grid, &GridModel::currentCellChanged, this,
            [&] { seenOnArrival = grid.cellText(3, 4); });
    grid.setCurrentText(QStringLiteral("45"));
    grid.setCurrentRow(4);
    // The old cell held "45" when the row changed. "31" proves the order leave, then signal; "45"
    // here would mean that a view repaints a text about to change.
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
    // The spy starts after the first move. From here the cleared flag and the text "4" are the
    // witnesses: running the enter rule again would set the flag, and a position outside the grid
    // must be ignored, not clamped to an edge.
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    grid.setCurrentRow(5);
    grid.setCurrentColumn(2);
    grid.setCurrentCell(5, 2);
    grid.setCurrentRow(65); // outside the grid
    grid.setCurrentColumn(-1);
    QCOMPARE(moves.count(), 0);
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
    // keyRule fills the column beforehand with "0" in mode columns and "1" in time columns, so
    // those values here mean that the keys left the next row alone.
    QTest::addColumn<QString>("below"); // the text of the cell one row down afterwards
    QTest::addColumn<int>("rowAfter");

    // Mode cells take one digit 0 to 5 and move down; everything else is ignored.
    QTest::newRow("mode digit replaces and moves down") << 5 << 3 << "0"
                                                        << "4"
                                                        << "4"
                                                        << "0" << 6;
    // Row 64 is the last one, so the move down has nowhere to go. The empty text below is what
    // cellText gives for row 65, outside the grid.
    QTest::newRow("mode digit on row 64 stays") << 64 << 7 << "0"
                                                << "4"
                                                << "4"
                                                << "" << 64;
    // The "3" goes into row 5 and moves to row 6, where the "2" lands and moves on to row 7. A
    // digit typed after a move thus belongs to the next row.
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
    QTest::newRow("mode 7 from data is overwritten by 2") << 5 << 1 << "7"
                                                          << "2"
                                                          << "2"
                                                          << "0" << 6;

    // Time cells collect digits and never move by themselves.
    QTest::newRow("time first digit replaces") << 5 << 2 << "12"
                                               << "4"
                                               << "4"
                                               << "1" << 5;
    // Entering set the fresh flag, so "4" replaces "12" and clears the flag, and "5" then appends.
    // "45" is above 31 but stays, since the cut waits until the cell is left.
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
    // Backspace turns "25" into "2" but leaves the fresh flag set, so the "7" replaces what is
    // left. With the flag cleared the result would be "27".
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
    // Fills the whole column first, so that a key acting on the wrong row shows up as a changed
    // filler text.
    for (int r = 1; r <= 64; ++r) {
        putText(grid, r, col,
                GridModel::isModeColumn(col) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    putText(grid, row, col, before);
    // putText has left the grid on row 1 or 2, and on row 2 when the row under test is 1, so this
    // is a true move. Without one the flag would not be set and the first digit of a time cell
    // would append.
    grid.setCurrentCell(row, col); // entering sets freshFlag
    QVERIFY(grid.freshFlag());

    type(grid, keys);
    QCOMPARE(grid.cellText(row, col), after);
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
    // The comparison has to work on the fraction: taken as the whole number 31, the text would
    // pass the limit and stay "31.5".
    QTest::newRow("31.5 is above 31") << 4 << "31.5"
                                      << "31";
    // 23 digits do not fit a 64-bit integer. A conversion that fails and yields 0 would let the
    // text through uncut.
    QTest::newRow("a huge number") << 6 << "99999999999999999999999"
                                   << "31";
    QTest::newRow("31 stays") << 6 << "31"
                              << "31";
    // A text within the limit is left as typed and not rewritten as a number, so "007" does not
    // become "7".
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
    // Column 8 is the last, and a move to column 9 would be ignored, leaving the cell current and
    // uncut; so that case steps left instead.
    grid.setCurrentColumn(col == 8 ? 7 : col + 1);
    QCOMPARE(grid.cellText(10, col), after);
}

void TestGridModel::backspaceKeepsFreshFlag()
{
    GridModel grid;
    putText(grid, 8, 2, QStringLiteral("25"));
    grid.setCurrentCell(8, 2);
    // The text goes from "25" to "2" here, then to empty with C, and the flag outlasts both. "7"
    // replaces and clears it, so "8" appends and gives "78".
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
    // A click on the cell that is already current sets the fresh flag again without a move or a
    // signal. The "5" therefore replaces "12"; without the click it would give "125".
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
    // Applies the cut of the leave rule while the cell stays current, for a caller that needs the
    // final text without moving away.
    grid.finishEdit();
    QCOMPARE(grid.currentText(), QStringLiteral("31"));
    QCOMPARE(moves.count(), 0);
}

void TestGridModel::hideAndShowNest()
{
    GridModel grid;
    QSignalSpy hidden(&grid, &GridModel::hidden);
    QSignalSpy shown(&grid, &GridModel::shown);
    // Hides and shows have to balance: this call and the scope below make two levels, the scope's
    // end takes one back, and the first show() takes the other. The signals go out at the
    // outermost hide and the matching show, hence one of each.
    grid.hide();
    {
        const GridModel::HiddenScope inner(grid);
        QVERIFY(grid.isHidden());
    }
    QVERIFY(grid.isHidden());
    QCOMPARE(shown.count(), 0);
    grid.show();
    grid.show(); // one too many does nothing
    QVERIFY(!grid.isHidden());
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 1);
}

// The .moc include that follows is needed because the Q_OBJECT class stands in a source file and
// not in a header.
MIRELO_TEST_MAIN_CORE(TestGridModel)
#include "test_gridmodel.moc"
