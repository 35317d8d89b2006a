/*
 * Drives the editor's cell and step commands through a real main window, mostly by clicks and
 * keys, and checks the grid, the clipboard, the status message, the selection and the undo history
 * afterwards. Each test builds its own WindowFixture and has to see ready() return true first,
 * because the key helpers send to whichever widget has the focus. Cells are addressed from 1 as
 * (row, column): a row is a step, odd columns hold a mode and even columns a time, so LED1 is
 * columns 1 and 2. Expected values come from a snapshot taken with gridTexts() before the command.
 * The system clipboard is the state the tests share, and it is emptied before each one.
 */
#include "editorcommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "pattern.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "modalwatcher.h"
#include "paintcounter.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

using mirelo::test::parts;
using namespace mirelo;
using mirelo::test::PaintCounter;

namespace {

// The snapshot is flat, row after row, so cell (row, col) sits at index (row - 1) * 8 + col - 1.
// Cell (2, 5), for example, is at 1 * 8 + 4 = 12. The tests index it with that formula written
// out.
QStringList gridTexts(const GridModel& grid)
{
    QStringList texts;
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            texts << grid.cellText(row, col);
        }
    }
    return texts;
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

// The main window with the editor's commands wired, showing a pattern in which every step
// differs (modes 1 to 5, times 2 to 30: none of them the cleared state), nothing in the
// history yet, and the focus on the grid.
struct WindowFixture
{
    // The members below are already built when this body runs, so the body only fills them and
    // brings the window up. Focus asked for here takes effect once the window is active, which is
    // why ready() has to wait.
    WindowFixture()
    {
        // Byte i belongs to step i / 4 + 1 and LED i % 4 + 1. Byte 5 gets mode 1 + (1 + 1) % 5 = 3
        // and time 2 + 35 % 29 = 8. From one step to the next the mode moves on by one in a cycle
        // of 5 and the time back by one in a cycle of 29, so a step would repeat only after 145
        // steps, and a row shifted by a command cannot pass for its neighbour.
        for (int i = 0; i < patternByteCount; ++i) {
            table[std::size_t(i)] =
                patternByte(1 + (i / 4 + i % 4) % 5, 2 + (i * 7) % 29);
        }
        tableToGrid(table, grid);
        // Starts the history empty, so that a test can undo its own commands and then expect
        // canUndo() to be false.
        editor.history().clear();
        main.show();
        main.activateWindow();
        parts(main).patternGrid->setFocus();
    }

    // The wait comes first because the focus test means something only in an active window. A test
    // that went on after false would send its keys to a wrong widget or to none.
    bool ready()
    {
        return QTest::qWaitForWindowActive(&main) && parts(main).patternGrid->hasFocus() &&
               !editor.history().canUndo();
    }

    PatternGridView* view() const { return parts(main).patternGrid; }

    // Takes positions from 1 and turns them into model indexes from 0. Scrolling has to come
    // before visualRect(), whose result is in viewport coordinates: row 64 could otherwise lie
    // outside the visible part and the click would miss. The point holds only until the view
    // scrolls again.
    QPoint cellCentre(int row, int col)
    {
        const QModelIndex index = view()->model()->index(row - 1, col - 1);
        view()->scrollTo(index);
        return view()->visualRect(index).center();
    }

    void clickCell(int row, int col, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cellCentre(row, col));
    }

    // Clicks the row heading, which selects the whole step. The grid is scrolled first so that the
    // heading is in view; the section's position plus half its height is then its middle.
    void clickStep(int step, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = view()->verticalHeader();
        view()->scrollTo(view()->model()->index(step - 1, 0));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->width() / 2, header->sectionViewportPosition(step - 1) +
                                                          header->sectionSize(step - 1) / 2));
    }

    // Clicks 3 pixels inside the heading's left edge. Unlike clickStep() it does not scroll, so
    // the heading must already be visible.
    void clickColumnHeading(int col, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(col - 1) + 3, header->height() / 2));
    }

    // Keys as the user presses them, to whatever has the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The focus is looked up anew for each call, so a key goes to a cell's open entry field
        // when that has the focus, and to the grid otherwise.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }

    QString message() const { return main.statusText(StatusPanel::Message); }
    QString text(int row, int col) const { return grid.cellText(row, col); }

    // Ctrl+V, refused: the box that says so answered; whether it said the whole message the
    // panel keeps, with a warning.
    bool refusedPaste()
    {
        // Boxes seen earlier are dropped so that the count below covers this paste alone. The
        // watcher is armed before the key is pressed, so that it is ready when the box opens.
        watcher.seen.clear();
        watcher.answerMessageBox();
        press(Qt::Key_V, Qt::ControlModifier);
        // Exactly one box may appear: none at all, or a second one after the first, makes the
        // paste count as not properly refused.
        if (!watcher.waitUntilDone() || watcher.seen.size() != 1) {
            return false;
        }
        const test::SeenMessageBox box = watcher.seen.first();
        if (box.text != message() || box.icon != QMessageBox::Warning ||
            box.title != QStringLiteral("貼り付け失敗")) {
            // The caller only sees false, so both texts are printed here to show which part
            // differed.
            qWarning("the box said %s (%s, icon %d), the panel %s", qPrintable(box.text),
                     qPrintable(box.title), int(box.icon), qPrintable(message()));
            return false;
        }
        // Without a window manager nothing gives the keys back to the grid.
        main.activateWindow();
        return QTest::qWaitForWindowActive(&main);
    }

    // The order of these members matters. The window is built on the gate, and the commands on the
    // window, table, grid and gate, so each has to be declared after what it uses; destruction
    // then runs in reverse and the commands go before the window.
    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    test::ModalWatcher watcher;
};

} // namespace

class TestGridEditing : public QObject
{
    Q_OBJECT

private slots:
    // The clipboard outlives a test's fixture. Without this, text left by one test would enable
    // the paste item in the next, and itemsAreEnabledWhenTheyHaveSomethingToDo() counts on finding
    // nothing there.
    void init() { QGuiApplication::clipboard()->clear(); }

    void copyOfARangeByKeys();
    void selectAllAndCopyGivesTheWholePattern();
    void pasteOfASpreadsheetsText();
    void refusedPasteLeavesEveryCell();
    void pasteClippedAtTheEdges();
    void oneCopiedCellFillsTheStepsSelected();
    void aMegabyteIsRefused();
    void deleteAndCut();
    void stepsInsertedAndRemovedByKeys();
    void stepsOfOneLedByItsHeadings();
    void eachCommandRepaintsOnce();
    void itemsAreEnabledWhenTheyHaveSomethingToDo();
    void contextMenuWorksOnTheSelection();
};

// Copying takes the cells as they stand after an unfinished entry is committed. Extending the
// selection with Shift+Down leaves the cell, and the typed 45 has to come out as 31 in the copied
// text.
void TestGridEditing::copyOfARangeByKeys()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(3, 2);
    WindowFixture::type(QStringLiteral("45")); // not yet left
    WindowFixture::press(Qt::Key_Down, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_Right, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_Right, Qt::ShiftModifier);
    // A GridRange is first row, last row, first column, last column. From (3, 2), one step down
    // and two to the right give rows 3 to 4 and columns 2 to 4, which are the 6 cells the message
    // counts.
    QCOMPARE(f.grid.selection(), (GridRange{3, 4, 2, 4}));
    WindowFixture::press(Qt::Key_C, Qt::ControlModifier);

    // Fields are parted by tabs, and each row ends in a line feed, the last one too. The first
    // field is written out because it is the typed cell.
    const QString expected = QStringLiteral("31\t%1\t%2\n%3\t%4\t%5\n")
                                 .arg(f.text(3, 3), f.text(3, 4), f.text(4, 2), f.text(4, 3),
                                      f.text(4, 4));
    QCOMPARE(clipboardText(), expected);
    QCOMPARE(f.message(), QStringLiteral("6 個のセルをコピーしました。"));
    QVERIFY(!clipboardText().contains(QStringLiteral("45")));

    // Ctrl+Insert copies as well.
    setClipboard(QString());
    // The clipboard was emptied just before, so the text left by Ctrl+C cannot make this pass. A
    // single cell gets its line feed as well.
    f.clickCell(9, 8);
    WindowFixture::press(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(clipboardText(), f.text(9, 8) + QStringLiteral("\n"));
}

void TestGridEditing::selectAllAndCopyGivesTheWholePattern()
{
    WindowFixture f;
    QVERIFY(f.ready());
    WindowFixture::press(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(f.grid.isAllSelected());
    WindowFixture::press(Qt::Key_C, Qt::ControlModifier);
    const QString text = clipboardText();
    // Checked before chopped(1) removes the last character; with the line feed left in, split()
    // would give a 65th, empty line.
    QVERIFY(text.endsWith(u'\n'));
    const QStringList lines = text.chopped(1).split(u'\n');
    QCOMPARE(lines.size(), 64);
    for (int row = 1; row <= 64; ++row) {
        const QStringList fields = lines.at(row - 1).split(u'\t');
        QCOMPARE(fields.size(), 8);
        // The first and last fields together with the count of 8 show that no column was dropped
        // or shifted.
        QCOMPARE(fields.at(0), f.text(row, 1));
        QCOMPARE(fields.at(7), f.text(row, 8));
    }
}

void TestGridEditing::pasteOfASpreadsheetsText()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QStringList before = gridTexts(f.grid);
    // Spreadsheet text ends its lines in CR LF, and fields may carry spaces: " 4" and " 7 " have
    // to arrive as 4 and 7. The block is two rows of three, so from (10, 3) it covers rows 10 to
    // 11 and columns 3 to 5.
    setClipboard(QStringLiteral("3\t20\t 4\r\n0\t 7 \t5\r\n"));
    f.clickCell(10, 3);
    WindowFixture::press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(10, 3), QStringLiteral("3"));
    QCOMPARE(f.text(10, 4), QStringLiteral("20"));
    QCOMPARE(f.text(10, 5), QStringLiteral("4"));
    QCOMPARE(f.text(11, 3), QStringLiteral("0"));
    QCOMPARE(f.text(11, 4), QStringLiteral("7"));
    QCOMPARE(f.text(11, 5), QStringLiteral("5"));
    QCOMPARE(f.message(), QStringLiteral("6 個のセルを貼り付けました。"));
    QCOMPARE(f.grid.currentRow(), 10); // the current cell stays
    QCOMPARE(f.grid.currentColumn(), 3);

    // One step back, by the key; and Shift+Insert pastes as well.
    WindowFixture::press(Qt::Key_Z, Qt::ControlModifier);
    // One undo brings all six cells back, and the history is then empty: a paste is a single step
    // however many cells it changes.
    QCOMPARE(gridTexts(f.grid), before);
    QVERIFY(!f.editor.history().canUndo());
    // Works without another click because the undo left both the clipboard and the current cell
    // (10, 3) as they were.
    WindowFixture::press(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(f.text(11, 5), QStringLiteral("5"));
}

// A paste is all or nothing: one bad field must keep the good ones out too, and the message names
// the cell it would have landed in.
void TestGridEditing::refusedPasteLeavesEveryCell()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(5, 1);
    WindowFixture::press(Qt::Key_Down, Qt::ShiftModifier); // a range of two
    const QStringList before = gridTexts(f.grid);

    // Pasted from (5, 1), the first line would fit. The 9 is the first field of the second line,
    // hence step 6, LED1, mode, and beyond the highest mode, 7.
    setClipboard(QStringLiteral("1\t2\n9\t2\n"));
    QVERIFY(f.refusedPaste());
    QCOMPARE(f.message(), QStringLiteral("貼り付けできません：ステップ 6 の LED1 のモードに「9」は"
                                         "入りません（0～7 の整数）。"));
    QCOMPARE(gridTexts(f.grid), before);
    // A refused paste must not leave an empty step in the history for the user to undo.
    QVERIFY(!f.editor.history().canUndo());

    // Both ends of the time range: 32 on step 5 is accepted and 0 on step 6 is not, so the message
    // has to name step 6.
    setClipboard(QStringLiteral("1\t32\n1\t0\n"));
    QVERIFY(f.refusedPaste());
    QCOMPARE(f.message(), QStringLiteral("貼り付けできません：ステップ 6 の LED1 の時間に「0」は"
                                         "入りません（1～32 の整数）。"));
    QCOMPARE(gridTexts(f.grid), before);

    // Text made only of a space and a line end counts as no text at all, rather than as one empty
    // cell that would be a bad value.
    setClipboard(QStringLiteral(" \r\n"));
    QVERIFY(f.refusedPaste());
    QCOMPARE(f.message(), QStringLiteral("クリップボードに貼り付けられるテキストがありません。"));
    QCOMPARE(gridTexts(f.grid), before);
}

// Cells that would fall outside the grid are dropped and counted, not refused. Two rows of three
// at (64, 7) leave room for columns 7 and 8 of row 64: 2 cells pasted, and 6 - 2 = 4 left out.
void TestGridEditing::pasteClippedAtTheEdges()
{
    WindowFixture f;
    QVERIFY(f.ready());
    setClipboard(QStringLiteral("1\t2\t3\n4\t5\t6\n"));
    f.clickCell(64, 7);
    WindowFixture::press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(64, 7), QStringLiteral("1"));
    QCOMPARE(f.text(64, 8), QStringLiteral("2"));
    QCOMPARE(f.message(), QStringLiteral("2 個のセルを貼り付けました。範囲外の 4 個は除きました。"));
}

// The round trip of the issue: four steps of LED1 copied to LED3 and to the end of the pattern.
void TestGridEditing::oneCopiedCellFillsTheStepsSelected()
{
    WindowFixture f;
    QVERIFY(f.ready());
    QStringList led1;
    for (int row = 1; row <= 4; ++row) {
        led1 << f.text(row, 1) + QLatin1Char('\t') + f.text(row, 2);
    }
    f.clickCell(1, 1);
    f.clickCell(4, 2, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_C, Qt::ControlModifier);
    // Column 5 is the mode column of LED3, so modes land on modes and times on times. Row 61
    // further down is the last start at which four steps still fit, ending at row 64.
    f.clickCell(1, 5);
    WindowFixture::press(Qt::Key_V, Qt::ControlModifier);
    f.clickCell(61, 1);
    WindowFixture::press(Qt::Key_V, Qt::ControlModifier);
    for (int row = 1; row <= 4; ++row) {
        QCOMPARE(f.text(row, 5) + QLatin1Char('\t') + f.text(row, 6), led1.at(row - 1));
        QCOMPARE(f.text(60 + row, 1) + QLatin1Char('\t') + f.text(60 + row, 2),
                 led1.at(row - 1));
    }

    // One time cell copied, pasted onto steps 1 to 8: their time cells take it, the modes stay.
    f.clickCell(20, 4);
    // The entry is still open when Ctrl+C is pressed, so the copy has to commit it first and take
    // 12, not the cell's former value.
    WindowFixture::type(QStringLiteral("12"));
    WindowFixture::press(Qt::Key_C, Qt::ControlModifier);
    const QString mode = f.text(3, 1);
    // Selects steps 1 to 8 across all columns, 64 cells. Only the four time columns take the
    // copied time, so the message counts 8 * 4 = 32.
    f.clickStep(1);
    f.clickStep(8, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_V, Qt::ControlModifier);
    for (int row = 1; row <= 8; ++row) {
        for (const int col : {2, 4, 6, 8}) {
            QCOMPARE(f.text(row, col), QStringLiteral("12"));
        }
    }
    QCOMPARE(f.text(3, 1), mode);
    QCOMPARE(f.message(), QStringLiteral("32 個のセルを貼り付けました。"));
}

void TestGridEditing::aMegabyteIsRefused()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QStringList before = gridTexts(f.grid);
    // A line is 8 digits, 7 tabs and a line feed, 16 characters, and 65536 of them make 1048576,
    // four times the limit. The values are valid for their columns, so nothing but the length can
    // cause the refusal.
    setClipboard(QString(QStringLiteral("1\t2\t3\t4\t5\t6\t7\t8\n")).repeated(64 * 1024));
    QVERIFY(f.refusedPaste());
    QCOMPARE(f.message(),
             QStringLiteral("クリップボードのテキストが長すぎるため貼り付けできません（262144 文字まで）。"));
    QCOMPARE(gridTexts(f.grid), before);
}

void TestGridEditing::deleteAndCut()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QStringList before = gridTexts(f.grid);
    f.clickCell(2, 3);
    f.clickCell(3, 4, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_Delete);
    // Clearing sets a mode to 0 and a time to 1, the lowest time allowed. The cell just right of
    // the selection, (2, 5), has to keep its value from index 12.
    QCOMPARE(f.text(2, 3), QStringLiteral("0"));
    QCOMPARE(f.text(3, 4), QStringLiteral("1"));
    QCOMPARE(f.text(2, 5), before.at(1 * 8 + 4));
    QCOMPARE(f.message(), QStringLiteral("4 個のセルをクリアしました。"));

    // Built before the cut, because afterwards the grid shows the cleared values.
    const QString copied = QStringLiteral("%1\t%2\n").arg(f.text(10, 7), f.text(10, 8));
    f.clickCell(10, 7);
    f.clickCell(10, 8, Qt::ShiftModifier);
    WindowFixture::press(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboardText(), copied);
    QCOMPARE(f.text(10, 7), QStringLiteral("0"));
    QCOMPARE(f.text(10, 8), QStringLiteral("1"));
    QCOMPARE(f.message(), QStringLiteral("2 個のセルを切り取りました。"));

    // Each one step back.
    WindowFixture::press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.text(10, 8), before.at(9 * 8 + 7));
    // After the first undo only the cut is reversed; the earlier deletion still stands until the
    // second undo.
    QCOMPARE(f.text(3, 4), QStringLiteral("1"));
    WindowFixture::press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(gridTexts(f.grid), before);
    QVERIFY(!f.editor.history().canUndo());
}

// A step inserted in the middle of the pattern and taken out again, as the user does.
void TestGridEditing::stepsInsertedAndRemovedByKeys()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QStringList before = gridTexts(f.grid);
    f.clickStep(30);
    // Inserts as many steps as are selected, above the selection. The old step 30 moves to 31 and
    // 63 to 64, while the old 64 falls off the end, as the index terms 29 * 8 and 62 * 8 below
    // spell out.
    WindowFixture::press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    for (int col = 1; col <= 8; ++col) {
        QCOMPARE(f.text(30, col), col % 2 ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(f.text(31, col), before.at(29 * 8 + col - 1));
        QCOMPARE(f.text(64, col), before.at(62 * 8 + col - 1));
    }
    QCOMPARE(f.message(), QStringLiteral("1 ステップを挿入しました。ステップ 64 より後ろに押し出された"
                                         " 1 ステップのデータは消えました。"));
    // The new step stays selected, so the removal that follows takes out that same step without
    // another click.
    QCOMPARE(f.grid.selection(), (GridRange{30, 30, 1, 8}));

    WindowFixture::press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // Removal moves the later steps up again, so steps 1 to 63 match the start. Step 64 is cleared
    // instead, since the insertion pushed its data out and removing does not bring it back.
    QCOMPARE(gridTexts(f.grid).mid(0, 63 * 8), before.mid(0, 63 * 8));
    QCOMPARE(f.text(64, 1), QStringLiteral("0"));
    QCOMPARE(f.message(), QStringLiteral("1 ステップを削除しました。"));

    // Both back, one step each.
    WindowFixture::press(Qt::Key_Z, Qt::ControlModifier);
    // The first undo restores the inserted blank step; the second also has to recover the data
    // lost from step 64.
    QCOMPARE(f.text(30, 1), QStringLiteral("0"));
    WindowFixture::press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(gridTexts(f.grid), before);
}

void TestGridEditing::stepsOfOneLedByItsHeadings()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QStringList before = gridTexts(f.grid);
    f.clickCell(5, 3);
    f.clickCell(6, 4, Qt::ShiftModifier); // LED2's lane, steps 5 and 6
    WindowFixture::press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            QString expected = before.at((row - 1) * 8 + col - 1);
            // Only LED2's two columns move, from step 5 on, up by two: row 5 takes index 6 * 8 +
            // col - 1, which is the old row 7, and row 62 the old 64. Rows 63 and 64 have nothing
            // below them to take and are cleared.
            if ((col == 3 || col == 4) && row >= 5) {
                expected = row <= 62 ? before.at((row + 1) * 8 + col - 1)
                                     : (col == 3 ? QStringLiteral("0") : QStringLiteral("1"));
            }
            QCOMPARE(f.text(row, col), expected);
        }
    }
    QCOMPARE(f.message(), QStringLiteral("2 ステップを削除しました。"));

    // A column heading selects the LED's column: insertion then starts at step 1.
    f.clickColumnHeading(7);
    f.clickColumnHeading(8, Qt::ShiftModifier);
    // 64 selected rows mean 64 steps inserted at step 1, which empties LED4 entirely. LED3 beside
    // it, checked at (40, 5), must not move.
    QCOMPARE(f.grid.selection(), (GridRange{1, 64, 7, 8}));
    WindowFixture::press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.message(), QStringLiteral("64 ステップを挿入しました。ステップ 64 より後ろに押し出された"
                                         " 64 ステップのデータは消えました。"));
    QCOMPARE(f.text(40, 7), QStringLiteral("0"));
    QCOMPARE(f.text(40, 5), before.at(39 * 8 + 4));
}

void TestGridEditing::eachCommandRepaintsOnce()
{
    WindowFixture f;
    QVERIFY(f.ready());
    setClipboard(QStringLiteral("1\t2\n3\t4\n"));
    for (QAction* command :
         {parts(f.main).pasteAction, parts(f.main).deleteAction, parts(f.main).cutAction,
          parts(f.main).insertStepsAction, parts(f.main).removeStepsAction}) {
        // Filling the grid and selecting rows 20 to 23 ask for repaints of their own. Those are
        // delivered before the counter exists, so that it counts only what the command causes.
        tableToGrid(f.table, f.grid);
        f.grid.setSelection({20, 23, 1, 8});
        mirelo::test::deliverPendingPaints();
        PaintCounter paints(f.view()->viewport());
        // Read after the grid is refilled, so the comparison below measures the command alone: one
        // repaint and one history step for a change of many cells.
        const int steps = f.editor.history().stack().count();
        command->trigger();
        mirelo::test::deliverPendingPaints();
        QVERIFY2(paints.count == 1, qPrintable(command->objectName()));
        QCOMPARE(f.editor.history().stack().count(), steps + 1);
    }
}

void TestGridEditing::itemsAreEnabledWhenTheyHaveSomethingToDo()
{
    WindowFixture f;
    QVERIFY(f.ready());
    const QList<QAction*> cellCommands = {
        parts(f.main).cutAction,         parts(f.main).copyAction,
        parts(f.main).deleteAction,      parts(f.main).insertStepsAction,
        parts(f.main).removeStepsAction, parts(f.main).selectAllAction};
    for (QAction* a : cellCommands) {
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }
    QVERIFY(!parts(f.main).pasteAction->isEnabled()); // nothing on the clipboard
    setClipboard(QStringLiteral("3"));
    QVERIFY(parts(f.main).pasteAction->isEnabled());
    // The clipboard takes ownership of this object, so it is not deleted here. It offers an image
    // but no text, which has to leave paste disabled.
    auto* image = new QMimeData;
    image->setData(QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG"));
    QGuiApplication::clipboard()->setMimeData(image);
    QVERIFY(!parts(f.main).pasteAction->isEnabled());
    // Text is put back so that paste is enabled before the gate is held, and can be seen to come
    // back after its release.
    setClipboard(QStringLiteral("3"));

    // Everything selected: selecting everything has nothing left to do.
    WindowFixture::press(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!parts(f.main).selectAllAction->isEnabled());
    // Moving the cursor shrinks the selection to one cell, so there is something left to select
    // again.
    WindowFixture::press(Qt::Key_Down);
    QVERIFY(parts(f.main).selectAllAction->isEnabled());

    // While an exchange runs, none; and their keys do nothing.
    {
        // The hold lasts until the end of this block. The checks after the closing brace rely on
        // its release to enable the items again.
        const BusyGate::Hold hold = f.gate.tryHold();
        QVERIFY(hold);
        for (QAction* a : cellCommands) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        }
        QVERIFY(!parts(f.main).pasteAction->isEnabled());
        const QStringList before = gridTexts(f.grid);
        // Called directly, because a disabled action would never reach them: the commands
        // themselves have to refuse while the gate is held.
        f.editor.paste();
        f.editor.deleteCells();
        f.editor.insertSteps();
        QCOMPARE(gridTexts(f.grid), before);
    }
    QVERIFY(parts(f.main).pasteAction->isEnabled());
    QVERIFY(parts(f.main).cutAction->isEnabled());
}

void TestGridEditing::contextMenuWorksOnTheSelection()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(7, 5);
    f.clickCell(8, 6, Qt::ShiftModifier);
    const QString expected =
        QStringLiteral("%1\t%2\n%3\t%4\n").arg(f.text(7, 5), f.text(7, 6), f.text(8, 5), f.text(8, 6));

    // The menu that opens gets "C", its copy item's access key, as the user would press it.
    QStringList items;
    // Watches the whole application, as the menu does not exist until it opens. On its Show event
    // it records the item texts, with "-" for a separator.
    struct MenuAnswer : QObject
    {
        QStringList* items = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && event->type() == QEvent::Show) {
                for (QAction* a : menu->actions()) {
                    *items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                }
                // Queued, so the key arrives once the event loop runs again and the menu has
                // handled its Show event, not in the middle of opening. With the menu as context,
                // the call is dropped if the menu is destroyed first.
                QMetaObject::invokeMethod(
                    menu, [menu] { QTest::keyClick(menu, Qt::Key_C); }, Qt::QueuedConnection);
            }
            // False lets the event go on to its receiver; true would swallow the menu's Show
            // event.
            return false;
        }
    } answer;
    answer.items = &items;
    qApp->installEventFilter(&answer);
    // A right click inside the selection keeps it. The test's mouse events go to the widget
    // directly, so the context menu event that the window system makes of the press is sent
    // here as it would send it.
    const QPoint at = f.cellCentre(8, 5);
    QTest::mousePress(f.view()->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, f.view()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.view()->viewport(), &request);
    QTest::mouseRelease(f.view()->viewport(), Qt::RightButton, {}, at);
    qApp->removeEventFilter(&answer);

    QCOMPARE(items, (QStringList{"切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(&D)", "-",
                                 "すべて選択(&A)", "-", "ステップを挿入(&I)",
                                 "ステップを削除(&L)"}));
    // The click at (8, 5) lies inside the selection, so the selection and the copied text must
    // both be those of the whole block.
    QCOMPARE(f.grid.selection(), (GridRange{7, 8, 5, 6}));
    QCOMPARE(clipboardText(), expected);
}

MIRELO_TEST_MAIN(TestGridEditing)
#include "test_gridediting.moc"
