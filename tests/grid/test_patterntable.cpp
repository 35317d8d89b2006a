/*
 * Checks the packing of pattern bytes and the conversions between a 256-byte table and the 64 by 8
 * grid, using the model without a view. A byte holds the mode in its top three bits and 32 minus
 * the time in its low five; four bytes make a step, and each fills a mode cell and the time cell
 * to its right. tableToGrid writes the texts, gridToTable reads them back after the leave rule has
 * cut times above 31, and patternFromGridTexts gives the same bytes without changing the grid.
 * Tests start from a known fill, so a byte that was missed or wrongly written shows up.
 */
#include "gridmodel.h"
#include "gridpattern.h"
#include "pattern.h"
#include "patterntable.h"
#include "testmain.h"

#include <QSignalSpy>

using mirelo::GridModel;
using mirelo::PatternBytes;

namespace {

PatternBytes filledTable(quint8 value)
{
    PatternBytes table{};
    table.fill(value);
    return table;
}

} // namespace

class TestPatternTable : public QObject
{
    Q_OBJECT

private slots:
    void everyByteDecodesAndEncodesBack();
    void clearSetsEveryByte();
    void tableToGridPlacesEachByte();
    void everyByteSurvivesTheGrid();
    void storedTimeZeroShows32OnlyInTheUsersCell_data();
    void storedTimeZeroShows32OnlyInTheUsersCell();
    void gridToTableReadsCells_data();
    void gridToTableReadsCells();
    void unfinishedTimeIsCutBeforeReading();
    void gridTextsReadWithoutTouchingTheGrid_data();
    void gridTextsReadWithoutTouchingTheGrid();
    void gridTextsOfWholeTables_data();
    void gridTextsOfWholeTables();
    void conversionsHideTheGridOnce();
};

void TestPatternTable::everyByteDecodesAndEncodesBack()
{
    // Goes through all the byte values, so decoding followed by encoding has to lose nothing. The
    // low five bits run from 0 to 31 and stand for times 32 down to 1, which is why a time is
    // never 0 here.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<quint8>(b);
        const int mode = mirelo::patternMode(byte);
        const int time = mirelo::patternTime(byte);
        QVERIFY(mode >= 0 && mode <= 7);
        QVERIFY(time >= 1 && time <= 32);
        QCOMPARE(mirelo::patternByte(mode, time), byte);
    }
    QCOMPARE(mirelo::patternTime(0x00), 32);
    QCOMPARE(mirelo::patternMode(0xE0), 7);
    QCOMPARE(mirelo::patternByte(7, 1), quint8{0xFF});
    // Mode 4 gives 4 << 5 = 0x80, and time 20 gives 32 - 20 = 12 = 0x0C; together they make 0x8C.
    QCOMPARE(mirelo::patternByte(4, 20), quint8{0x8C});
    // Both arguments count from 0: 4 * 10 + 2 = 42, the third LED of the eleventh grid row.
    QCOMPARE(mirelo::patternIndex(10, 2), 42);
}

void TestPatternTable::clearSetsEveryByte()
{
    // Starts from a value other than the cleared one, so a byte that clearPatternTable skipped
    // would be found.
    PatternBytes table = filledTable(0xAB);
    mirelo::clearPatternTable(table);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(table[static_cast<std::size_t>(i)], quint8{0x1F});
    }
}

void TestPatternTable::tableToGridPlacesEachByte()
{
    PatternBytes table = filledTable(0x1F);
    table[42] = 0x8C; // step 10, LED3: mode 4, time 20
    GridModel grid;
    // The user's place: a digit typed into a time cell, then a range around it.
    grid.setCurrentCell(14, 6);
    // The digit clears freshFlag, as the next line confirms. Finding it set at the end then shows
    // that the conversion entered the user's cell anew.
    grid.keyPress('7');
    QVERIFY(!grid.freshFlag());
    const mirelo::GridRange range{12, 14, 3, 6};
    grid.setSelection(range);
    mirelo::tableToGrid(table, grid);
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            // Byte 42 belongs to row 42 / 4 + 1 = 11 and LED index 42 % 4 = 2, which owns columns
            // 5 and 6. All the other cells have to show mode 0 and time 1 from 0x1F.
            const bool byte42 = row == 11 && (col == 5 || col == 6);
            const QString expected = col % 2 ? (byte42 ? "4" : "0") : (byte42 ? "20" : "1");
            QCOMPARE(grid.cellText(row, col), expected);
        }
    }
    // Every cell was current on the way; the user is back where they were.
    QCOMPARE(grid.currentRow(), 14);
    QCOMPARE(grid.currentColumn(), 6);
    QCOMPARE(grid.selection(), range);
    QVERIFY(grid.freshFlag());
}

void TestPatternTable::everyByteSurvivesTheGrid()
{
    // All 256 values at once, modes 6 and 7 included; only a stored time of 0 changes: it shows
    // as 32, which the leave rule cuts to 31 (stored time 1).
    PatternBytes table = filledTable(0x5A);
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<quint8>(i);
    }
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    // Filled with another pattern than the source, so a byte that gridToTable left unwritten is
    // noticed.
    PatternBytes back = filledTable(0x5A);
    mirelo::gridToTable(grid, back);
    for (int i = 0; i < 256; ++i) {
        // For 0xE0 the grid shows mode 7 and time 32; the cut to 31 makes the low bits 32 - 31 =
        // 1, so 0xE1 comes back. That is the same as setting the lowest bit.
        const quint8 expected =
            (i & 0x1F) == 0 ? static_cast<quint8>(i | 1) : static_cast<quint8>(i);
        QCOMPARE(back[static_cast<std::size_t>(i)], expected);
    }
}

void TestPatternTable::storedTimeZeroShows32OnlyInTheUsersCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // Left when the next cell is visited, or when the cursor goes back to the user's cell.
    QTest::newRow("user on the first cell: every time cut") << 1 << 1;
    QTest::newRow("user on a time cell in the middle: cut as it is passed") << 20 << 4;
    QTest::newRow("user on the last cell: it keeps its 32 until left") << 64 << 8;
}

void TestPatternTable::storedTimeZeroShows32OnlyInTheUsersCell()
{
    QFETCH(int, row);
    QFETCH(int, col);
    PatternBytes table = filledTable(0x00);
    GridModel grid;
    // Set before the conversion, because the cell the cursor returns to decides whether the last
    // time cell is left, and so cut.
    grid.setCurrentCell(row, col);
    mirelo::tableToGrid(table, grid);
    // Nothing is visited after (64, 8), and a user already there causes no move back. That one
    // cell is not left and keeps its 32.
    const bool lastKept = row == 64 && col == 8;
    for (int r = 1; r <= 64; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const QString expected = c % 2 ? "0" : (lastKept && r == 64 && c == 8 ? "32" : "31");
            QCOMPARE(grid.cellText(r, c), expected);
        }
    }

    mirelo::gridToTable(grid, table);
    // The leave rule runs on the user's cell before anything is read.
    QCOMPARE(grid.cellText(64, 8), QStringLiteral("31"));
    // After the cut every time is 31, which packs as 32 - 31 = 1 beside mode 0.
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(table[static_cast<std::size_t>(i)], quint8{0x01});
    }
    QCOMPARE(grid.currentRow(), row);
    QCOMPARE(grid.currentColumn(), col);
}

void TestPatternTable::gridToTableReadsCells_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("byte");

    // An empty time reads as 0, and 32 - 0 does not fit in five bits, so only zeros remain there:
    // 2 << 5 = 0x40.
    QTest::newRow("mode 2, empty time") << "2"
                                        << "" << 0x40;
    QTest::newRow("mode 4, time 20") << "4"
                                     << "20" << 0x8C;
    QTest::newRow("mode 5, time 31") << "5"
                                     << "31" << 0xA1;
    QTest::newRow("mode 7 from data, time 1") << "7"
                                              << "1" << 0xFF;
    QTest::newRow("empty mode, time 0") << ""
                                        << "0" << 0x00;
    // "007" reads as 7, and 32 - 7 = 25 = 0x19; with mode 3 as 0x60, that makes 0x79.
    QTest::newRow("leading zeros") << "03"
                                   << "007" << 0x79;
    QTest::newRow("non-numeric texts read 0") << "x"
                                              << "abc" << 0x00;
    QTest::newRow("hexadecimal time") << "1"
                                      << "&H1F" << 0x21;
    // Halves go to the even neighbour, in the mode and in the time: 2 gives 0x40 and 32 - 2 =
    // 0x1E, together 0x5E. The next row shows a half going up, where 3.5 becomes 4.
    QTest::newRow("2.5 rounds to even 2") << "2.5"
                                          << "2.5" << 0x5E;
    QTest::newRow("3.5 rounds to even 4") << "3.5"
                                          << "3.5" << 0x9C;
    QTest::newRow("time above 31 is cut first") << "1"
                                                << "45" << 0x21;
    // Out of what the grid's editing produces: clamped, and nothing else in the table moves.
    QTest::newRow("mode 9 clamps to 7") << "9"
                                        << "1" << 0xFF;
    QTest::newRow("mode beyond 16 bits clamps to 7") << "99999"
                                                     << "1" << 0xFF;
    QTest::newRow("infinite mode clamps to 7") << "1e999"
                                               << "1" << 0xFF;
    QTest::newRow("negative mode clamps to 0") << "-3"
                                               << "1" << 0x1F;
    // 32 + 5 = 37 = 0x25, whose low five bits are 0x05. The excess bit is dropped and must not
    // reach the mode bits beside it.
    QTest::newRow("negative time packs in five bits") << "0"
                                                      << "-5" << 0x05;
}

void TestPatternTable::gridToTableReadsCells()
{
    QFETCH(QString, mode);
    QFETCH(QString, time);
    QFETCH(int, byte);

    PatternBytes table = filledTable(0x1F);
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    grid.setCurrentCell(11, 5);
    grid.setCurrentText(mode);
    // The time is set last and its cell stays current, so a "45" is still uncut when gridToTable
    // starts. The conversion has to apply the leave rule itself.
    grid.setCurrentCell(11, 6);
    grid.setCurrentText(time);
    mirelo::gridToTable(grid, table);
    // Checks the whole table and not just byte 42, so a text out of range that disturbed a
    // neighbouring byte would fail here.
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(table[static_cast<std::size_t>(i)], quint8(i == 42 ? byte : 0x1F));
    }
}

void TestPatternTable::unfinishedTimeIsCutBeforeReading()
{
    PatternBytes table = filledTable(0x1F);
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    const PatternBytes before = table;
    grid.setCurrentCell(5, 4);
    grid.keyPress('4');
    grid.keyPress('5');
    QCOMPARE(grid.cellText(5, 4), QStringLiteral("45"));
    QCOMPARE(table, before); // editing alone leaves the table as it was
    mirelo::gridToTable(grid, table);
    QCOMPARE(grid.cellText(5, 4), QStringLiteral("31"));
    // Row 5 and column 4 are step index 4 and LED index 1, which is byte 4 * 4 + 1 = 17. Time 31
    // with mode 0 packs as 0x01.
    QCOMPARE(table[mirelo::patternIndex(4, 1)], quint8{0x01});
}

void TestPatternTable::conversionsHideTheGridOnce()
{
    PatternBytes table = filledTable(0x1F);
    GridModel grid;
    QSignalSpy shown(&grid, &GridModel::shown);
    int visibleWrites = 0;
    // Counts the text changes that arrive while the grid is not hidden. Each of those could cause
    // a repaint of its own, so the count has to stay at 0 through both conversions.
    connect(&grid, &GridModel::cellTextChanged, this, [&] { visibleWrites += !grid.isHidden(); });
    mirelo::tableToGrid(table, grid);
    // One shown signal for each conversion: the grid is revealed once at the end and not between
    // cells.
    QCOMPARE(shown.count(), 1);
    mirelo::gridToTable(grid, table);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(visibleWrites, 0);
    QVERIFY(!grid.isHidden());
}

void TestPatternTable::gridTextsReadWithoutTouchingTheGrid_data()
{
    // Uses the same rows, so the two ways of reading the grid are held to the same expected bytes.
    gridToTableReadsCells_data();
}

// The preview's reading of the grid gives the bytes gridToTable would, and leaves the grid as it
// was: the current cell, an unfinished time in it, freshFlag, and no signal at all.
void TestPatternTable::gridTextsReadWithoutTouchingTheGrid()
{
    QFETCH(QString, mode);
    QFETCH(QString, time);
    QFETCH(int, byte);

    PatternBytes table = filledTable(0x1F);
    GridModel grid;
    mirelo::tableToGrid(table, grid);
    grid.setCurrentCell(11, 5);
    grid.setCurrentText(mode);
    grid.setCurrentCell(11, 6);
    grid.setCurrentText(time);
    grid.keyPress(13); // Enter changes nothing: freshFlag stays set
    QVERIFY(grid.freshFlag());

    // The spies are created after the set-up edits, so they count only what patternFromGridTexts
    // causes.
    QSignalSpy texts(&grid, &GridModel::cellTextChanged);
    QSignalSpy moves(&grid, &GridModel::currentCellChanged);
    QSignalSpy hides(&grid, &GridModel::hidden);
    const mirelo::PatternBytes pattern = mirelo::patternFromGridTexts(grid);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(pattern[static_cast<std::size_t>(i)], quint8(i == 42 ? byte : 0x1F));
    }
    QCOMPARE(texts.count(), 0);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(hides.count(), 0);
    QCOMPARE(grid.currentRow(), 11);
    QCOMPARE(grid.currentColumn(), 6);
    QVERIFY(grid.freshFlag());
    QCOMPARE(grid.cellText(11, 6), time); // an unfinished "45" stays as typed

    // Runs last because it does change the grid: the leave rule cuts an unfinished time here. Both
    // readings then have to agree, a typed "45" giving 31 in each.
    mirelo::gridToTable(grid, table);
    QVERIFY(std::equal(pattern.begin(), pattern.end(), table.begin()));
}

void TestPatternTable::gridTextsOfWholeTables_data()
{
    QTest::addColumn<PatternBytes>("table");

    PatternBytes everyByte = filledTable(0x5A);
    for (int i = 0; i < 256; ++i) {
        everyByte[static_cast<std::size_t>(i)] = static_cast<quint8>(i);
    }
    QTest::newRow("every byte value") << everyByte;
    // The last cell, where the grid is left, still shows "32".
    QTest::newRow("stored time 0 everywhere") << filledTable(0x00);
}

void TestPatternTable::gridTextsOfWholeTables()
{
    QFETCH(PatternBytes, table);

    GridModel grid;
    mirelo::tableToGrid(table, grid);
    // Has to come before gridToTable, which cuts a "32" left in the last cell. Read afterwards,
    // the texts would no longer test whether patternFromGridTexts applies that cut itself.
    const mirelo::PatternBytes pattern = mirelo::patternFromGridTexts(grid);
    PatternBytes rebuilt = table;
    mirelo::gridToTable(grid, rebuilt);
    QVERIFY(std::equal(pattern.begin(), pattern.end(), rebuilt.begin()));
}

MIRELO_TEST_MAIN_CORE(TestPatternTable)
#include "test_patterntable.moc"
