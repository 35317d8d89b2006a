/*
 * Checks both directions between the grid and clipboard text. rangeClipboardText turns a range of
 * a GridModel into lines of tab-separated fields, and readClipboardText turns text into an outcome
 * and a block of fields, without touching a grid. The reading tests flatten that block with
 * describe, so that the expected result fits in one string. Only roundTrip joins the two
 * directions, feeding copied text straight back to the reader.
 */
#include "gridclipboard.h"
#include "gridmodel.h"
#include "testmain.h"

using mirelo::ClipboardReadOutcome;
using mirelo::GridModel;
using mirelo::GridRange;

namespace {

// A block as "line/line", each line "field|field".
QString describe(const mirelo::ClipboardBlock& block)
{
    QStringList lines;
    for (const QStringList& line : block.lines) {
        lines << line.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('/'));
}

} // namespace

class TestGridClipboard : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheRangeAsTheGridWillHoldIt();
    void copiesEverything();
    void readsTextOfOtherPrograms_data();
    void readsTextOfOtherPrograms();
    void refusesAMegabyteAtOnce();
    void roundTrip();
};

void TestGridClipboard::copiesTheRangeAsTheGridWillHoldIt()
{
    GridModel grid;
    grid.setCellTexts({{4, 2, QStringLiteral("007")}, {4, 3, QStringLiteral("5")},
                       {5, 3, QStringLiteral("2")},   {5, 4, QStringLiteral("17")},
                       {4, 4, QStringLiteral("")}});
    grid.setCurrentCell(5, 2);
    for (const char key : {'4', '5'}) {
        grid.keyPress(key); // typed, not yet left
    }
    // A range is given as first row, last row, first column, last column. The unfinished 45 is
    // copied as 31, the value it will have once left, while "007" keeps its zeros and the empty
    // cell becomes an empty last field.
    QCOMPARE(mirelo::rangeClipboardText(grid, {4, 5, 2, 4}),
             QStringLiteral("007\t5\t\n31\t2\t17\n"));
    QCOMPARE(grid.currentText(), QStringLiteral("45")); // copying changes nothing
    // Even a single cell gets its line end; a default range gives no text at all.
    QCOMPARE(mirelo::rangeClipboardText(grid, GridRange::cell(5, 3)), QStringLiteral("2\n"));
    QCOMPARE(mirelo::rangeClipboardText(grid, {}), QString());
}

void TestGridClipboard::copiesEverything()
{
    GridModel grid;
    std::vector<mirelo::GridCellText> cells;
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            // Odd columns get modes 0 to 5 and even ones times 1 to 31, so no text is changed by a
            // cut. Row 10 gets 10 % 6 = 4 and 10 % 31 + 1 = 11.
            cells.push_back({row, col, QString::number(col % 2 ? row % 6 : row % 31 + 1)});
        }
    }
    grid.setCellTexts(cells);
    const QString text = mirelo::rangeClipboardText(grid, {1, 64, 1, 8});
    QVERIFY(text.endsWith(u'\n'));
    // The final line end is taken off first, since split would otherwise return an empty 65th
    // line.
    const QStringList lines = text.chopped(1).split(u'\n');
    QCOMPARE(lines.size(), 64);
    for (const QString& line : lines) {
        QCOMPARE(line.split(u'\t').size(), 8);
    }
    QCOMPARE(lines.at(9), QStringLiteral("4\t11\t4\t11\t4\t11\t4\t11"));
}

void TestGridClipboard::readsTextOfOtherPrograms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("leftOut");

    QTest::newRow("tabs, every line ended by LF") << "1\t2\n3\t4\n"
                                                  << "1|2/3|4" << 0;
    QTest::newRow("CRLF, as Windows programs write") << "1\t2\r\n3\t4\r\n"
                                                     << "1|2/3|4" << 0;
    QTest::newRow("the last line without its end") << "1\t2\n3\t4"
                                                   << "1|2/3|4" << 0;
    QTest::newRow("blanks around the numbers, ideographic ones too")
        << " 1 \t\u30002\u3000\r\n  3\t4  \n"
        << "1|2/3|4" << 0;
    // Commas separate fields only where there is no tab; the row with "1,5" below shows a tab
    // taking precedence.
    QTest::newRow("a lone comma-separated line") << "3, 17 ,0\n"
                                                 << "3|17|0" << 0;
    QTest::newRow("comma-separated lines") << "3,17\n4,5\n"
                                           << "3|17/4|5" << 0;
    QTest::newRow("a comma in a tab-separated field is the field's") << "1,5\t2\n"
                                                                     << "1,5|2" << 0;
    QTest::newRow("trailing empty and blank lines") << "5\n\n\r\n  \n"
                                                    << "5" << 0;
    // Dropping this line would move the 2 up by one row; only empty lines at the end can go.
    QTest::newRow("an empty line inside stays an empty field") << "1\n\n2\n"
                                                               << "1//2" << 0;
    QTest::newRow("empty fields stay") << "1\t\t3\n"
                                       << "1||3" << 0;
    // The first line has 10 fields, of which 2 are left out. The short second line is not padded
    // to the same width.
    QTest::newRow("fields past the eighth are left out")
        << "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n1\n"
        << "1|2|3|4|5|6|7|8/1" << 2;
    // The count is in fields, not lines: 70 - 64 = 6 lines of 2 fields make 12. Taking off the
    // last character removes the separator after the 64th line.
    QTest::newRow("lines past the 64th are left out")
        << QString(QStringLiteral("1\t2\n")).repeated(70) << QString(QStringLiteral("1|2/")).repeated(64).chopped(1)
        << 12;
}

void TestGridClipboard::readsTextOfOtherPrograms()
{
    QFETCH(QString, text);
    QFETCH(QString, block);
    QFETCH(int, leftOut);
    const mirelo::ClipboardRead read = mirelo::readClipboardText(text);
    QCOMPARE(read.outcome, ClipboardReadOutcome::Read);
    QCOMPARE(describe(read.block), block);
    QCOMPARE(read.block.fieldsLeftOut, leftOut);
}

void TestGridClipboard::refusesAMegabyteAtOnce()
{
    // Text made of nothing but blanks and line ends counts as empty, just like a null string, and
    // is not read as a block of empty fields.
    for (const QString& empty : {QString(), QStringLiteral("\n\r\n  \t \n")}) {
        QCOMPARE(mirelo::readClipboardText(empty).outcome, ClipboardReadOutcome::Empty);
    }
    // Four characters repeated 262144 times make 1048576 characters. Such text is refused whole,
    // leaving no partly read lines in the block.
    const QString megabyte = QString(QStringLiteral("1\t2\n")).repeated(256 * 1024);
    const mirelo::ClipboardRead read = mirelo::readClipboardText(megabyte);
    QCOMPARE(read.outcome, ClipboardReadOutcome::TooLong);
    QVERIFY(read.block.lines.empty());
    // The largest text still read is read whole.
    const QString largest = QString(QStringLiteral("1\t2\n"))
                                .repeated(mirelo::maxClipboardLength / 4);
    // Confirms that the limit is a multiple of the four-character line; otherwise the division
    // would round down and the text would fall short of the limit.
    QCOMPARE(largest.size(), mirelo::maxClipboardLength);
    QCOMPARE(mirelo::readClipboardText(largest).outcome, ClipboardReadOutcome::Read);
}

void TestGridClipboard::roundTrip()
{
    GridModel grid;
    grid.setCellTexts({{20, 5, QStringLiteral("4")}, {20, 6, QStringLiteral("23")},
                       {21, 5, QStringLiteral("")}, {21, 6, QStringLiteral("05")}});
    const QString text = mirelo::rangeClipboardText(grid, {20, 21, 5, 6});
    // The second line starts with a tab, because its first cell is empty. Trimming blanks from the
    // whole line instead of from each field would lose that tab and move "05" one column to the
    // left.
    QCOMPARE(describe(mirelo::readClipboardText(text).block), QStringLiteral("4|23/|05"));
}

MIRELO_TEST_MAIN_CORE(TestGridClipboard)
#include "test_gridclipboard.moc"
