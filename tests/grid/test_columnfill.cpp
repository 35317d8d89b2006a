/*
 * Checks the operations that rewrite a whole grid column, the time fill, the mode fill and the
 * copy of one LED's steps onto another, by running each on a real GridModel and comparing cell
 * texts afterwards. Odd columns hold modes and even columns times, a pair for each LED. setColumn
 * brings a column to its starting state, columnTexts reads it back and column spells out the
 * expected 64 rows, so one comparison covers every row. The copy tests load a pattern table into
 * the grid first, because the copy works through both. Signal spies are attached after the setup,
 * so that its own cell moves and redraws are not counted.
 */
#include "columnfill.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "testmain.h"

#include <QSignalSpy>

using mirelo::GridModel;
using mirelo::PatternBytes;

namespace {

// A grid showing a cleared table, with the texts given for rows 1, 2, ... of one column and
// `rest` in the column's other rows. Left with the current cell elsewhere, as the user might.
void setColumn(GridModel& grid, int col, const QStringList& first, const QString& rest)
{
    // Each cell is made current before its text is set, so moving on to the next row leaves it
    // just as a user would, and the rules for leaving a cell apply.
    for (int row = 1; row <= 64; ++row) {
        grid.setCurrentCell(row, col);
        grid.setCurrentText(row <= first.size() ? first.at(row - 1) : rest);
    }
    // This leaves row 64 as well. modeFill relies on this exact cell, expecting the current cell
    // to be back at row 30, column 1 after the fill.
    grid.setCurrentCell(30, 1);
}

QStringList columnTexts(const GridModel& grid, int col)
{
    QStringList texts;
    for (int row = 1; row <= 64; ++row) {
        texts << grid.cellText(row, col);
    }
    return texts;
}

QStringList column(const QStringList& first, const QString& rest)
{
    QStringList texts = first;
    // An empty `first` gives 64 times `rest`, which is how a test says that the whole column holds
    // one text.
    while (texts.size() < 64) {
        texts << rest;
    }
    return texts;
}

} // namespace

class TestColumnFill : public QObject
{
    Q_OBJECT

private slots:
    void timeFill_data();
    void timeFill();
    void timeFillKeepsTheUsersCellAndHidesOnce();
    void fillCutsAnUnfinishedTimeFirst_data();
    void fillCutsAnUnfinishedTimeFirst();
    void modeFill();
    void wrongColumnsChangeNothing();
    void copyOneToTwo();
    void copyBothWays();
};

void TestColumnFill::timeFill_data()
{
    QTest::addColumn<QStringList>("before"); // rows 1 to 3
    QTest::addColumn<QString>("beforeRest"); // rows 4 to 64
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("afterRest");

    const QStringList v30_5_1 = {"30", "5", "1"};
    // A sum outside 1 to 31 leaves its cell alone instead of being clamped: 30 + 2 = 32 is
    // refused, while 5, 1 and 10 become 7, 3 and 12.
    QTest::newRow("+2 moves all but 30") << v30_5_1 << "10"
                                         << "+2" << QStringList{"30", "7", "3"} << "12";
    // Here 5 - 5 = 0 and 1 - 5 = -4 are refused, while 30 becomes 25 and the other rows go from 10
    // to 5.
    QTest::newRow("-5 leaves 5 and 1") << v30_5_1 << "10"
                                       << "-5" << QStringList{"25", "5", "1"} << "5";
    // A sign without digits counts as a step of 0, yet the cells are still written: "007" turns
    // into "7" and " 8 " loses its blanks.
    QTest::newRow("+ alone rewrites numbers plainly") << QStringList{"007", " 8 ", "31"} << "10"
                                                      << "+" << QStringList{"7", "8", "31"} << "10";
    QTest::newRow("- alone is a step of 0") << QStringList{"03"} << "1"
                                            << "-" << QStringList{"3"} << "1";
    // The step is rounded before it is added, halves going to the even neighbour: 1 + 2 = 3.
    // Rounding halves up would give 4. In the next row 3.5 goes up to 4, so 1 becomes 5.
    QTest::newRow("+2.5 rounds to even 2") << QStringList{"1"} << "1"
                                           << "+2.5" << QStringList{"3"} << "3";
    QTest::newRow("+3.5 rounds to even 4") << QStringList{"1"} << "1"
                                           << "+3.5" << QStringList{"5"} << "5";
    QTest::newRow("+30 and -30 reach the limits") << QStringList{"1"} << "31"
                                                  << "-30" << QStringList{"1"} << "1";
    // A relative step needs the whole cell to be a number, so "5ab" is not read as 5; the 7 in the
    // other rows shows that the fill did run.
    QTest::newRow("cells not a number in full stay")
        << QStringList{"", "5ab", "1 2"} << "7"
        << "+1" << QStringList{"", "5ab", "1 2"} << "8";
    // "1e1" is 10 and becomes 11, "&H1E" is 30 and becomes 31. Only the step is rounded, not the
    // cell, so 7.5 becomes 8.5.
    QTest::newRow("decimals, exponents and hex are numbers")
        << QStringList{"7.5", "1e1", "&H1E"} << "31"
        << "+1" << QStringList{"8.5", "11", "31"} << "31";

    QTest::newRow("absolute 12 everywhere") << v30_5_1 << "10"
                                            << "12" << QStringList{} << "12";
    // An absolute time is written letter for letter, unlike the result of a relative step, which
    // loses its leading zeros.
    QTest::newRow("absolute 05 written as typed") << v30_5_1 << "10"
                                                  << "05" << QStringList{} << "05";
    QTest::newRow("absolute 1 and 31 are in range") << v30_5_1 << "10"
                                                    << "31" << QStringList{} << "31";
    // Only the leading number has to be in range here, whereas a cell holding "5ab" is passed over
    // by a relative step.
    QTest::newRow("absolute text after a number, as typed") << v30_5_1 << "10"
                                                            << "5ab" << QStringList{} << "5ab";
    QTest::newRow("absolute 32 changes nothing") << v30_5_1 << "10"
                                                 << "32" << v30_5_1 << "10";
    QTest::newRow("absolute 0 changes nothing") << v30_5_1 << "10"
                                                << "0" << v30_5_1 << "10";
    QTest::newRow("empty changes nothing") << v30_5_1 << "10"
                                           << "" << v30_5_1 << "10";
    QTest::newRow("letters change nothing") << v30_5_1 << "10"
                                            << "abc" << v30_5_1 << "10";
}

void TestColumnFill::timeFill()
{
    QFETCH(QStringList, before);
    QFETCH(QString, beforeRest);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QString, afterRest);

    GridModel grid;
    setColumn(grid, 4, before, beforeRest);
    // A second time column, to show that the fill stays within its own.
    setColumn(grid, 2, {}, QStringLiteral("9"));
    mirelo::fillTimeColumn(grid, 4, typed);
    QCOMPARE(columnTexts(grid, 4), column(after, afterRest));
    QCOMPARE(columnTexts(grid, 2), column({}, QStringLiteral("9")));
}

void TestColumnFill::timeFillKeepsTheUsersCellAndHidesOnce()
{
    GridModel grid;
    setColumn(grid, 6, {}, QStringLiteral("1"));
    // The user's cell is in the filled column, the digit typed there not yet left.
    grid.setCurrentCell(30, 6);
    grid.keyPress('4');
    QSignalSpy visited(&grid, &GridModel::currentCellChanged);
    QSignalSpy shown(&grid, &GridModel::shown);
    mirelo::fillTimeColumn(grid, 6, QStringLiteral("32")); // writes nothing, visits all the same
    // Each of the 64 cells made current, then the user's own again.
    QCOMPARE(visited.count(), 65);
    QCOMPARE(grid.currentRow(), 30);
    QCOMPARE(grid.currentColumn(), 6);
    QCOMPARE(grid.selection(), mirelo::GridRange::cell(30, 6));
    // The fresh flag makes the next digit replace the cell's text instead of being added to it,
    // although a digit had been typed there before the fill.
    QVERIFY(grid.freshFlag());
    mirelo::fillTimeColumn(grid, 6, QStringLiteral("+1"));
    // One signal for each of the two fills, the one that wrote nothing included, and not one for
    // each cell.
    QCOMPARE(shown.count(), 2);
}

void TestColumnFill::fillCutsAnUnfinishedTimeFirst_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("fillCol");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("another column's fill") << 5 << 4 << 2 << "12"
                                           << "31";
    QTest::newRow("a mode fill") << 5 << 4 << 3 << ""
                                 << "31";
    // The 45 has to be cut to 31 before the step is applied: 31 - 20 = 11. Taking the uncut text
    // would give 45 - 20 = 25.
    QTest::newRow("a step in its own column") << 5 << 4 << 4 << "-20"
                                              << "11";
    // Row 1 of the filled column is the first cell visited: no move precedes it.
    QTest::newRow("a step starting on the cell itself") << 1 << 4 << 4 << "-20"
                                                        << "11";
}

void TestColumnFill::fillCutsAnUnfinishedTimeFirst()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, fillCol);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    GridModel grid;
    setColumn(grid, col, {}, QStringLiteral("1"));
    grid.setCurrentCell(row, col);
    grid.keyPress('4');
    grid.keyPress('5');
    // The mode fill takes a number, so the `typed` text of that data row is not used.
    if (GridModel::isModeColumn(fillCol)) {
        mirelo::fillModeColumn(grid, fillCol, 2);
    } else {
        mirelo::fillTimeColumn(grid, fillCol, typed);
    }
    QCOMPARE(grid.cellText(row, col), after);
}

void TestColumnFill::modeFill()
{
    GridModel grid;
    // The starting texts include an empty cell and a 7, as a mode fill overwrites whatever the
    // column holds.
    setColumn(grid, 3, {"7", "", "0"}, QStringLiteral("1"));
    QSignalSpy shown(&grid, &GridModel::shown);
    mirelo::fillModeColumn(grid, 3, 3);
    QCOMPARE(columnTexts(grid, 3), column({}, QStringLiteral("3")));
    QCOMPARE(grid.currentRow(), 30);
    QCOMPARE(grid.currentColumn(), 1);
    QVERIFY(grid.freshFlag());
    QCOMPARE(shown.count(), 1);
}

void TestColumnFill::wrongColumnsChangeNothing()
{
    GridModel grid;
    setColumn(grid, 2, {}, QStringLiteral("1"));
    setColumn(grid, 3, {}, QStringLiteral("0"));
    // Each call has one wrong argument: a time column for a mode, mode 8, a mode column for a
    // time, and a column past the eighth. All of them must be ignored.
    mirelo::fillModeColumn(grid, 2, 3);
    mirelo::fillModeColumn(grid, 3, 8);
    mirelo::fillTimeColumn(grid, 3, QStringLiteral("12"));
    mirelo::fillTimeColumn(grid, 10, QStringLiteral("12"));
    QCOMPARE(columnTexts(grid, 2), column({}, QStringLiteral("1")));
    QCOMPARE(columnTexts(grid, 3), column({}, QStringLiteral("0")));
}

void TestColumnFill::copyOneToTwo()
{
    PatternBytes table{};
    // A byte holds the mode in its upper three bits and 32 minus the time in its lower five. So
    // 0x1F is mode 0 with time 1, and 0x8C is mode 4 with time 32 - 12 = 20.
    table.fill(0x1F);
    for (int step = 0; step < 64; ++step) {
        table[static_cast<std::size_t>(4 * step + 0)] = static_cast<quint8>(step % 6 * 32 + 1);
        table[static_cast<std::size_t>(4 * step + 2)] = 0x8C;
        table[static_cast<std::size_t>(4 * step + 3)] = 0xFF;
    }
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    // From here on the grid differs from the table. The copy must take these typed values, not the
    // older bytes, so it has to read the grid into the table first.
    grid.setCurrentCell(10, 1);
    grid.keyPress('4');
    grid.setCurrentCell(10, 2);
    grid.keyPress('2');
    grid.keyPress('0');
    grid.setCurrentCell(3, 6);
    grid.keyPress('0');
    grid.keyPress('0');
    grid.keyPress('7'); // "007": the copy redraws every column plainly

    QSignalSpy shown(&grid, &GridModel::shown);
    mirelo::copyLedSteps(grid, table, 1, 2);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(grid.cellText(10, 3), QStringLiteral("4"));
    QCOMPARE(grid.cellText(10, 4), QStringLiteral("20"));
    for (int row = 1; row <= 64; ++row) {
        QCOMPARE(grid.cellText(row, 3), grid.cellText(row, 1));
        QCOMPARE(grid.cellText(row, 4), grid.cellText(row, 2));
        QCOMPARE(grid.cellText(row, 5), QStringLiteral("4"));
        QCOMPARE(grid.cellText(row, 6), row == 3 ? QStringLiteral("7") : QStringLiteral("20"));
        QCOMPARE(grid.cellText(row, 7), QStringLiteral("7"));
    }
    // Byte 4 * 9 + 1 is LED2 of step 10. The typed mode 4 and time 20 give 4 * 32 + 12 = 0x8C, so
    // the table has followed the copy too.
    QCOMPARE(table[static_cast<std::size_t>(4 * 9 + 1)], quint8{0x8C});
    QCOMPARE(grid.currentRow(), 3);
    QCOMPARE(grid.currentColumn(), 6);
    QVERIFY(grid.freshFlag());
}

void TestColumnFill::copyBothWays()
{
    PatternBytes table{};
    for (int step = 0; step < 64; ++step) {
        table[static_cast<std::size_t>(4 * step + 0)] = 0x21;
        // The lower bits run from 1 to 31 and are never 0, which would be a time of 32 and would
        // not survive leaving the cell.
        table[static_cast<std::size_t>(4 * step + 1)] = static_cast<quint8>(0x40 + step % 31 + 1);
    }
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    const QStringList led2Mode = columnTexts(grid, 3);
    const QStringList led2Time = columnTexts(grid, 4);

    mirelo::copyLedSteps(grid, table, 2, 1);
    // The second copy brings back to LED2 what it gave to LED1, so both end with LED2's first
    // contents; the two copies do not swap them.
    mirelo::copyLedSteps(grid, table, 1, 2);
    QCOMPARE(columnTexts(grid, 1), led2Mode);
    QCOMPARE(columnTexts(grid, 2), led2Time);
    QCOMPARE(columnTexts(grid, 3), led2Mode);
    QCOMPARE(columnTexts(grid, 4), led2Time);
}

MIRELO_TEST_MAIN_CORE(TestColumnFill)
#include "test_columnfill.moc"
