/*
 * Checks pasting, clearing, and inserting or removing steps on a grid of 64 steps by 8 columns,
 * where each of four LEDs has a mode column and a time column. The tests build a Fixture with a
 * known pattern and an empty history, run edits on it, and compare the cells with texts taken
 * beforehand or worked out again from startText. Pasted text passes through readClipboardText and
 * then pasteBlock, while the other edits take a range directly. A refused paste must leave both
 * cells and history untouched, and an edit that succeeds must add exactly one step.
 */
#include "gridclipboard.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "rangeedits.h"
#include "testmain.h"

#include <QSignalSpy>

using mirelo::CellKind;
using mirelo::GridModel;
using mirelo::GridRange;
using mirelo::PasteResult;

namespace {

// The texts of a varied pattern: no cell holds the cleared state, and each shows its step.
QString startText(int row, int col)
{
    // Modes run from 1 to 5 and times from 2 to 30, so a mode is never 0 and a time never 1, the
    // two cleared values. Step 10, column 4 gives 2 + 34 % 29 = 7.
    return GridModel::isModeColumn(col) ? QString::number(1 + (row + col) % 5)
                                        : QString::number(2 + (row * 3 + col) % 29);
}

// Row by row, 512 texts in all: the cell (row, col) stands at index (row - 1) * 8 + col - 1, which
// the tests below use to find a cell again.
QStringList texts(const GridModel& grid)
{
    QStringList all;
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            all << grid.cellText(row, col);
        }
    }
    return all;
}

// A grid holding the varied pattern, its history recording, the current cell (30, 1).
struct Fixture
{
    Fixture()
    {
        std::vector<mirelo::GridCellText> cells;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                cells.push_back({row, col, startText(row, col)});
            }
        }
        grid.setCellTexts(cells);
        grid.setCurrentCell(30, 1);
        // Created only after the grid is filled, so the fill is not a step and steps() starts at
        // 0.
        history = std::make_unique<mirelo::GridHistory>(grid);
    }

    // Takes the same two stages for each test: the text is read into a block, then the block is
    // pasted at the grid's selection. Without a kind, a single value goes to the cells of the same
    // kind as the selection's first cell.
    PasteResult paste(const QString& text, std::optional<CellKind> kind = std::nullopt)
    {
        const mirelo::ClipboardRead read = mirelo::readClipboardText(text);
        return mirelo::pasteBlock(grid, read.block, kind);
    }

    int steps() const { return history->stack().count(); }

    // Declared before the history, which is built on a reference to it: members are destroyed in
    // reverse order, so the history goes first.
    GridModel grid;
    std::unique_ptr<mirelo::GridHistory> history;
};

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself but supplies the rows for the test of the same name.
class TestRangeEdits : public QObject
{
    Q_OBJECT

private slots:
    void pasteLandsOnTheSelectionsFirstCell();
    void pasteChecksEveryValueFirst_data();
    void pasteChecksEveryValueFirst();
    void pasteLeavesOutWhatFallsPastTheEdges();
    void oneValueFillsTheCellsOfItsKind_data();
    void oneValueFillsTheCellsOfItsKind();
    void clearMakesTheCleared();
    void stepsInsertedAndRemoved_data();
    void stepsInsertedAndRemoved();
    void onlyStepsThatHeldSomethingCountAsLost();
    void eachIsOneStepOfTheHistory();
};

void TestRangeEdits::pasteLandsOnTheSelectionsFirstCell()
{
    Fixture f;
    // A range lists first row, last row, first column, last column: here steps 10 to 12, columns 3
    // to 5. The block pasted is only two by two, so it must not stretch or repeat to fill the
    // selection.
    f.grid.setSelection({10, 12, 3, 5});
    const QStringList before = texts(f.grid);
    const PasteResult result = f.paste(QStringLiteral(" 4\t05 \r\n7\t32\r\n"));
    QCOMPARE(result.outcome, PasteResult::Outcome::Pasted);
    QCOMPARE(result.pasted, 4);
    QCOMPARE(result.leftOut, 0);
    QCOMPARE(f.grid.cellText(10, 3), QStringLiteral("4"));
    QCOMPARE(f.grid.cellText(10, 4), QStringLiteral("5"));  // plain digits
    QCOMPARE(f.grid.cellText(11, 3), QStringLiteral("7"));  // a mode from a kit's data
    QCOMPARE(f.grid.cellText(11, 4), QStringLiteral("31")); // as the leave rule leaves 32
    // Nothing else changed: the rest of the selection and the current cell neither.
    QStringList after = texts(f.grid);
    // These are the indexes of (10, 3), (10, 4), (11, 3) and (11, 4), the four pasted cells.
    // Putting their old texts back leaves a list that equals the earlier one only if no other cell
    // changed.
    for (const int i : {9 * 8 + 2, 9 * 8 + 3, 10 * 8 + 2, 10 * 8 + 3}) {
        after[i] = before.at(i);
    }
    QCOMPARE(after, before);
    QCOMPARE(f.grid.selection(), (GridRange{10, 12, 3, 5}));
    QCOMPARE(f.grid.currentRow(), 10);
    QCOMPARE(f.grid.currentColumn(), 3);
}

void TestRangeEdits::pasteChecksEveryValueFirst_data()
{
    // The row and column name the grid cell of the first bad value, not its place in the pasted
    // text; the value is the field's text as it was pasted.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");

    // The selection starts on step 5, LED2's mode cell (column 3).
    QTest::newRow("mode 8") << "1\t5\n8\t5\n" << 6 << 3 << "8";
    // Times are accepted from 1 to 32, so 0 and 33 are the nearest values refused on either side.
    QTest::newRow("time 0") << "1\t0\n" << 5 << 4 << "0";
    QTest::newRow("time 33") << "1\t33\n" << 5 << 4 << "33";
    // Only plain digits count as a number. Read more loosely, +3 and 3.0 would give mode 3 and 1e1
    // would give time 10, all within range, so these rows fail if the parsing becomes more
    // lenient.
    QTest::newRow("a sign") << "+3\n" << 5 << 3 << "+3";
    QTest::newRow("a negative number") << "-1\n" << 5 << 3 << "-1";
    QTest::newRow("a decimal point") << "3.0\n" << 5 << 3 << "3.0";
    QTest::newRow("an exponent") << "1\t1e1\n" << 5 << 4 << "1e1";
    QTest::newRow("an empty field") << "1\t\t3\n" << 5 << 4 << "";
    QTest::newRow("words") << "LED1 mode\tLED1 time\n0\t1\n" << 5 << 3 << "LED1 mode";
    QTest::newRow("full-width digits") << "\uFF13\n" << 5 << 3 << "\uFF13";
    // The 9 is at (5, 5) and the 99 at (6, 4). Going through the block column by column would
    // report the 99 first; row by row gives the 9.
    QTest::newRow("the first of several in reading order") << "1\t2\t9\n0\t99\n" << 5 << 5 << "9";
    // Too large even for a 64-bit integer, so a conversion that wraps or fails must still end as a
    // bad value, with the text reported in full.
    QTest::newRow("a huge number") << "1\t99999999999999999999\n" << 5 << 4 << "99999999999999999999";
}

// A bad value anywhere refuses the whole paste: every cell stays as it was, no step is added,
// and the result names the first bad value's cell.
void TestRangeEdits::pasteChecksEveryValueFirst()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    Fixture f;
    // One column wide, while several rows of the table paste two or three fields: the block
    // extends past the selection, and the values out there are checked too.
    f.grid.setSelection({5, 6, 3, 3});
    const QStringList before = texts(f.grid);
    // Set up after the selection, so that only signals sent during the paste are counted.
    QSignalSpy shown(&f.grid, &GridModel::shown);

    const PasteResult result = f.paste(text);
    QCOMPARE(result.outcome, PasteResult::Outcome::BadValue);
    QCOMPARE(result.row, row);
    QCOMPARE(result.column, column);
    QCOMPARE(result.text, value);
    QCOMPARE(texts(f.grid), before);
    QCOMPARE(f.steps(), 0);
    QCOMPARE(shown.count(), 0);
}

void TestRangeEdits::pasteLeavesOutWhatFallsPastTheEdges()
{
    Fixture f;
    f.grid.setSelection(GridRange::cell(63, 7));
    // Three lines of three fields onto step 63, LED4's mode: four land; the bad values fall
    // past the edges and are never checked.
    const PasteResult result = f.paste(QStringLiteral("1\t2\tx\n3\t4\tx\nx\tx\tx\n"));
    QCOMPARE(result.outcome, PasteResult::Outcome::Pasted);
    QCOMPARE(result.pasted, 4);
    // Of the nine fields, only steps 63 and 64 in columns 7 and 8 exist, which leaves 9 - 4 = 5
    // out.
    QCOMPARE(result.leftOut, 5);
    QCOMPARE(f.grid.cellText(63, 7), QStringLiteral("1"));
    QCOMPARE(f.grid.cellText(63, 8), QStringLiteral("2"));
    QCOMPARE(f.grid.cellText(64, 7), QStringLiteral("3"));
    QCOMPARE(f.grid.cellText(64, 8), QStringLiteral("4"));

    // What the reading already left out counts as well: 70 lines of 10 fields onto step 1.
    f.grid.setSelection(GridRange::cell(1, 1));
    const PasteResult wide =
        f.paste(QString(QStringLiteral("0\t1\t0\t1\t0\t1\t0\t1\t9\t9\n")).repeated(70));
    QCOMPARE(wide.pasted, 512);
    // The 188 are two fields too many on each of 64 lines, 128, and six whole lines of ten, 60.
    QCOMPARE(wide.leftOut, 700 - 512);
}

void TestRangeEdits::oneValueFillsTheCellsOfItsKind_data()
{
    QTest::addColumn<GridRange>("selection");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind"); // -1: as the selection's first cell, else a CellKind
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("outcome");

    const int pasted = int(PasteResult::Outcome::Pasted);
    // Columns 1 to 4 hold two mode columns, so four steps make 8 cells; the time columns between
    // them keep their texts.
    QTest::newRow("modes, by the first cell's kind")
        << GridRange{1, 4, 1, 4} << "3" << -1 << 8 << pasted;
    QTest::newRow("times, by the first cell's kind")
        << GridRange{1, 4, 2, 5} << "12" << -1 << 8 << pasted;
    // The value 3 would be valid as a mode too, so only the given kind keeps it out of the mode
    // cells: 4 steps by 4 time columns make 16.
    QTest::newRow("times, as the copy said, from a mode cell first")
        << GridRange{1, 4, 1, 8} << "3" << int(CellKind::Time) << 16 << pasted;
    QTest::newRow("a time that mode cells would refuse")
        << GridRange{10, 10, 1, 8} << "20" << int(CellKind::Time) << 4 << pasted;
    QTest::newRow("no cell of its kind")
        << GridRange{1, 64, 2, 2} << "3" << int(CellKind::Mode) << 0
        << int(PasteResult::Outcome::NoCellOfItsKind);
    // The first cell is a mode, which refuses 9. The selected time column would accept it, but it
    // does not get the value instead.
    QTest::newRow("a value its kind refuses")
        << GridRange{1, 64, 1, 2} << "9" << -1 << 0 << int(PasteResult::Outcome::BadValue);
}

void TestRangeEdits::oneValueFillsTheCellsOfItsKind()
{
    QFETCH(GridRange, selection);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(int, filled);
    QFETCH(int, outcome);
    Fixture f;
    f.grid.setSelection(selection);
    const QStringList before = texts(f.grid);
    const std::optional<CellKind> copiedKind =
        kind < 0 ? std::nullopt : std::optional<CellKind>(CellKind(kind));
    const PasteResult result = f.paste(value + QStringLiteral("\n"), copiedKind);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.pasted, filled);

    // The kind the paste should have settled on: the one given with the copy, or else that of the
    // selection's first column.
    const CellKind filledKind = copiedKind.value_or(mirelo::cellKindOfColumn(selection.firstColumn));
    int changed = 0;
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            // In the refused cases filled is 0, so each cell is expected to keep its old text.
            const bool fill = filled > 0 && selection.contains(row, col) &&
                              mirelo::cellKindOfColumn(col) == filledKind;
            QCOMPARE(f.grid.cellText(row, col), fill ? value : before.at((row - 1) * 8 + col - 1));
            // Counts the cells that should hold the value, whether or not their text was different
            // before, to check the table's number against the selection.
            changed += fill;
        }
    }
    QCOMPARE(changed, filled);
}

void TestRangeEdits::clearMakesTheCleared()
{
    Fixture f;
    // Rows 62 to 64 and columns 6 to 8 remain after clipping, 3 by 3 cells, and the count returned
    // covers only those.
    QCOMPARE(mirelo::clearCells(f.grid, {62, 70, 6, 9}), 9); // clipped to the grid
    for (int row = 62; row <= 64; ++row) {
        QCOMPARE(f.grid.cellText(row, 6), QStringLiteral("1"));
        QCOMPARE(f.grid.cellText(row, 7), QStringLiteral("0"));
        QCOMPARE(f.grid.cellText(row, 8), QStringLiteral("1"));
        QCOMPARE(f.grid.cellText(row, 5), startText(row, 5));
    }
    QCOMPARE(f.grid.cellText(61, 6), startText(61, 6));
    QCOMPARE(f.steps(), 1);
}

void TestRangeEdits::stepsInsertedAndRemoved_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<GridRange>("selection");
    // The selection's columns are widened to whole LEDs: columns 2 to 5 touch LED1's time and
    // LED3's mode, so LEDs 1 to 3 move, both columns of each.
    QTest::addColumn<int>("firstLed");
    QTest::addColumn<int>("lastLed");
    QTest::addColumn<int>("lost");

    // An insert loses as many steps as it adds, because each step of the start pattern holds
    // something; a remove pushes nothing past step 64 and reports 0.
    QTest::newRow("insert a whole step") << true << GridRange{10, 10, 1, 8} << 1 << 4 << 1;
    QTest::newRow("insert three on LED2's lane") << true << GridRange{20, 22, 3, 4} << 2 << 2 << 3;
    QTest::newRow("insert touching LED1's time to LED3's mode")
        << true << GridRange{5, 6, 2, 5} << 1 << 3 << 2;
    QTest::newRow("insert at step 60, four steps") << true << GridRange{60, 63, 7, 7} << 4 << 4 << 4;
    QTest::newRow("insert everything") << true << GridRange{1, 64, 1, 8} << 1 << 4 << 64;
    QTest::newRow("remove a whole step") << false << GridRange{10, 10, 1, 8} << 1 << 4 << 0;
    QTest::newRow("remove two on LED3's lane") << false << GridRange{1, 2, 5, 6} << 3 << 3 << 0;
    QTest::newRow("remove the last steps") << false << GridRange{63, 64, 8, 8} << 4 << 4 << 0;
}

// Each LED moved gets its steps shifted; the others keep theirs.
void TestRangeEdits::stepsInsertedAndRemoved()
{
    QFETCH(bool, insert);
    QFETCH(GridRange, selection);
    QFETCH(int, firstLed);
    QFETCH(int, lastLed);
    QFETCH(int, lost);
    Fixture f;
    f.grid.setSelection(selection);
    const GridRange current{f.grid.currentRow(), f.grid.currentRow(), f.grid.currentColumn(),
                            f.grid.currentColumn()};
    const mirelo::StepShiftResult result =
        insert ? mirelo::insertSteps(f.grid, selection) : mirelo::removeSteps(f.grid, selection);
    const int count = selection.rowCount();
    QCOMPARE(result.steps, count);
    QCOMPARE(result.firstLed, firstLed);
    QCOMPARE(result.lastLed, lastLed);
    QCOMPARE(result.lostSteps, lost);

    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            // Columns 1 and 2 give LED 1, columns 7 and 8 give LED 4.
            const int led = (col + 1) / 2;
            const QString cleared = mirelo::clearedCellText(col);
            QString expected = startText(row, col);
            if (led >= firstLed && led <= lastLed && row >= selection.firstRow) {
                if (insert) {
                    // Inserting at steps 20 to 22 clears those three, and step 23 then shows what
                    // step 20 held.
                    expected = row < selection.firstRow + count ? cleared
                                                                : startText(row - count, col);
                } else {
                    // Removing steps 1 and 2 brings step 3 up to step 1; steps 63 and 64 have
                    // nothing below them to take and end up cleared.
                    expected = row + count <= 64 ? startText(row + count, col) : cleared;
                }
            }
            QCOMPARE(f.grid.cellText(row, col), expected);
        }
    }
    QCOMPARE(f.grid.selection(), selection);
    QCOMPARE(f.grid.currentRow(), current.firstRow);
    QCOMPARE(f.steps(), 1);
}

void TestRangeEdits::onlyStepsThatHeldSomethingCountAsLost()
{
    Fixture f;
    // LED2 cleared in steps 62 and 64, and "01" counts as time 1; step 63 holds mode 0 with
    // an empty time, which the table reads as time 32: not the cleared state.
    f.grid.setCellTexts({{62, 3, QStringLiteral("0")}, {62, 4, QStringLiteral("01")},
                         {63, 3, QStringLiteral("0")}, {63, 4, QString()},
                         {64, 3, QStringLiteral("0")}, {64, 4, QStringLiteral("1")}});
    // Three steps go in on LED2, so its steps 62, 63 and 64 fall off, and only 63 held something.
    const mirelo::StepShiftResult result = mirelo::insertSteps(f.grid, {1, 3, 3, 3});
    QCOMPARE(result.lostSteps, 1);
    // On two LEDs a step counts once, when either LED held something.
    const mirelo::StepShiftResult both = mirelo::insertSteps(f.grid, {1, 2, 3, 6});
    // Steps 63 and 64 of LED2 and LED3 fall off, now filled on both LEDs after the first insert
    // moved the pattern down: two steps, not four lanes.
    QCOMPARE(both.lostSteps, 2);
}

void TestRangeEdits::eachIsOneStepOfTheHistory()
{
    Fixture f;
    const QStringList start = texts(f.grid);
    f.grid.setSelection({20, 23, 1, 8});
    mirelo::insertSteps(f.grid, f.grid.selection());
    // The insert pushed steps 61 to 64 off the end, so removing the four new steps brings cleared
    // ones in there.
    mirelo::removeSteps(f.grid, f.grid.selection());
    // Inserting and removing the same steps gives the pattern back but for what fell off.
    QCOMPARE(texts(f.grid).mid(0, 60 * 8), start.mid(0, 60 * 8));
    mirelo::clearCells(f.grid, f.grid.selection());
    f.paste(QStringLiteral("1\t2\n"));
    QCOMPARE(f.steps(), 4);
    // Undoing all four also has to bring back the steps that fell off, so the history must keep
    // their texts.
    for (int i = 0; i < 4; ++i) {
        f.history->undo();
    }
    QCOMPARE(texts(f.grid), start);
    QCOMPARE(f.grid.selection(), (GridRange{20, 23, 1, 8}));
}

MIRELO_TEST_MAIN_CORE(TestRangeEdits)
#include "test_rangeedits.moc"
