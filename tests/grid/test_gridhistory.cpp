#include "pattern.h"
#include "columnfill.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "testmain.h"

#include <functional>
#include <memory>

using mirelo::GridHistory;
using mirelo::GridModel;
using mirelo::PatternBytes;

namespace {

// What the grid shows: the 512 data texts, the current cell and the selection.
struct Shown
{
    QStringList texts;
    int row = 0;
    int col = 0;
    mirelo::GridRange selection;

    bool operator==(const Shown&) const = default;
};

Shown shown(const GridModel& grid)
{
    Shown s{{}, grid.currentRow(), grid.currentColumn(), grid.selection()};
    for (int row = 1; row <= 64; ++row) {
        for (int col = 1; col <= 8; ++col) {
            s.texts << grid.cellText(row, col);
        }
    }
    return s;
}

char* describe(const Shown& s)
{
    QStringList rows;
    for (int r = 0; r < 64; ++r) {
        rows << s.texts.mid(r * 8, 8).join(QLatin1Char(','));
    }
    const mirelo::GridRange& r = s.selection;
    return qstrdup(qPrintable(QStringLiteral("current (%1,%2), selected (%3-%4,%5-%6); ")
                                  .arg(s.row)
                                  .arg(s.col)
                                  .arg(r.firstRow)
                                  .arg(r.lastRow)
                                  .arg(r.firstColumn)
                                  .arg(r.lastColumn) +
                              rows.join(QLatin1Char(' '))));
}

// Compared with the whole grid in the message when they differ.
#define COMPARE_SHOWN(actual, expected)                                                            \
    do {                                                                                           \
        const Shown a_ = (actual);                                                                 \
        const Shown e_ = (expected);                                                               \
        if (!(a_ == e_)) {                                                                         \
            std::unique_ptr<char[]> at(describe(a_));                                              \
            std::unique_ptr<char[]> et(describe(e_));                                              \
            QFAIL(qPrintable(                                                                      \
                QStringLiteral("shown:\n  %1\nexpected:\n  %2")                                    \
                    .arg(QString::fromLatin1(at.get()), QString::fromLatin1(et.get()))));          \
        }                                                                                          \
    } while (false)

// A varied pattern, every time from 1 to 31.
PatternBytes variedTable()
{
    PatternBytes table{};
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        table[static_cast<std::size_t>(i)] = mirelo::patternByte(i % 6, 1 + (i * 5) % 31);
    }
    return table;
}

// A grid showing a varied pattern with texts the table cannot hold: "007" in step 3's LED1
// time, an empty LED2 time in step 4, and "45" typed into step 5's LED3 time and not yet left,
// which is the current cell. Nothing of this is recorded; the history starts afterwards.
struct Fixture
{
    Fixture()
    {
        mirelo::tableToGrid(table, grid);
        grid.setCurrentCell(3, 2);
        for (const char key : {'0', '0', '7'}) {
            grid.keyPress(key);
        }
        grid.setCurrentCell(4, 4);
        grid.keyPress('C');
        grid.setCurrentCell(5, 6);
        grid.keyPress('4');
        grid.keyPress('5');
        history = std::make_unique<GridHistory>(grid);
    }

    int steps() const { return history->stack().count(); }

    PatternBytes table = variedTable();
    GridModel grid;
    std::unique_ptr<GridHistory> history;
};

using Operation = std::function<void(Fixture&)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestGridHistory : public QObject
{
    Q_OBJECT

private slots:
    void bulkStepsGoBackAndForthExactly_data();
    void bulkStepsGoBackAndForthExactly();
    void cellEditUpToItsLeaveCutIsOneStep();
    void eachCellTypedIntoIsAStep();
    void undoWhileTypingTakesBackTheTyping();
    void cutOfTheLastCellAConversionWroteJoinsIt();
    void operationsThatChangeNothingAddNoStep_data();
    void operationsThatChangeNothingAddNoStep();
    void newEditAfterUndoDropsTheRedoSteps();
    void stepsBringBackTheirSelection();
    void keepsAtLeastAHundredSteps();
    void joinedChoicesAreOneStep_data();
    void joinedChoicesAreOneStep();
};

void TestGridHistory::bulkStepsGoBackAndForthExactly_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("changedCell"); // "row,col" of a cell the step must change
    QTest::newRow("mode fill") << Operation([](Fixture& f) {
        mirelo::fillModeColumn(f.grid, 3, 5);
    }) << "1,3";
    QTest::newRow("absolute time fill")
        << Operation([](Fixture& f) { mirelo::fillTimeColumn(f.grid, 2, QStringLiteral("05")); })
        << "3,2";
    QTest::newRow("relative time fill")
        << Operation([](Fixture& f) { mirelo::fillTimeColumn(f.grid, 2, QStringLiteral("+1")); })
        << "3,2";
    QTest::newRow("copy LED1 to LED2")
        << Operation([](Fixture& f) { mirelo::copyLedSteps(f.grid, f.table, 1, 2); }) << "4,4";
    QTest::newRow("copy LED2 to LED1")
        << Operation([](Fixture& f) { mirelo::copyLedSteps(f.grid, f.table, 2, 1); }) << "3,2";
    QTest::newRow("buffer clear") << Operation([](Fixture& f) {
        mirelo::clearPatternTable(f.table);
        mirelo::tableToGrid(f.table, f.grid);
    }) << "1,3";
    QTest::newRow("cells written at once") << Operation([](Fixture& f) {
        f.grid.setCellTexts({{3, 2, QStringLiteral("9")}, {40, 7, QStringLiteral("3")}});
    }) << "3,2";
    QTest::newRow("table shown in the grid (read, open)") << Operation([](Fixture& f) {
        f.table.fill(0x20); // mode 1, time 32 everywhere
        mirelo::tableToGrid(f.table, f.grid);
    }) << "1,1";
}

// One step per operation. Back, the grid shows exactly what it showed, "007", the empty cell
// and the unfinished "45" included, with the current cell where the operation began; forward,
// exactly what the operation left. The table stays as the operation left it either way.
void TestGridHistory::bulkStepsGoBackAndForthExactly()
{
    QFETCH(Operation, operation);
    QFETCH(QString, changedCell);
    Fixture f;
    const Shown before = shown(f.grid);
    QCOMPARE(before.texts.at(2 * 8 + 1), QStringLiteral("007"));
    QCOMPARE(before.texts.at(3 * 8 + 3), QString());
    QCOMPARE(f.grid.currentText(), QStringLiteral("45"));

    operation(f);
    const Shown after = shown(f.grid);
    const PatternBytes table = f.table;
    const QStringList cell = changedCell.split(QLatin1Char(','));
    const int changed = (cell.at(0).toInt() - 1) * 8 + cell.at(1).toInt() - 1;
    QVERIFY(after.texts.at(changed) != before.texts.at(changed));
    QCOMPARE(f.steps(), 1);
    QVERIFY(f.history->canUndo());

    f.history->undo();
    COMPARE_SHOWN(shown(f.grid), before);
    QVERIFY(f.grid.freshFlag());
    QVERIFY(!f.grid.isHidden());
    QVERIFY(!f.history->canUndo());
    QVERIFY(f.history->canRedo());
    QCOMPARE(f.table, table);

    f.history->redo();
    COMPARE_SHOWN(shown(f.grid), after);
    QVERIFY(f.grid.freshFlag());
    QCOMPARE(f.table, table);

    // Back again, and the cell rules start afresh: the first digit replaces the "45".
    f.history->undo();
    f.grid.keyPress('9');
    QCOMPARE(f.grid.currentText(), QStringLiteral("9"));
    QCOMPARE(f.steps(), 1);
    QVERIFY(!f.history->canRedo());
}

// Typing into a time cell and leaving it, the cut of 45 to 31 included, is one step; back, the
// cell holds what it held and is current again.
void TestGridHistory::cellEditUpToItsLeaveCutIsOneStep()
{
    Fixture f;
    f.grid.setCurrentCell(10, 8);
    // Leaving the "45" typed before the history began cut it: a step of its own.
    QCOMPARE(f.steps(), 1);

    f.history->clear();
    const Shown start = shown(f.grid);
    f.grid.keyPress('4');
    f.grid.keyPress('5');
    QCOMPARE(f.steps(), 1);
    f.grid.setCurrentCell(11, 8);
    QCOMPARE(f.grid.cellText(10, 8), QStringLiteral("31"));
    QCOMPARE(f.steps(), 1);
    const Shown after = shown(f.grid);

    f.history->undo();
    COMPARE_SHOWN(shown(f.grid), start);
    QVERIFY(!f.history->canUndo());
    f.history->redo();
    QCOMPARE(f.grid.cellText(10, 8), QStringLiteral("31"));
    QCOMPARE(shown(f.grid).texts, after.texts);
}

// A mode digit fills the cell and moves on, so each digit is a step of its own; a time cell's
// "007" and "" come back as typed.
void TestGridHistory::eachCellTypedIntoIsAStep()
{
    Fixture f;
    f.grid.setCurrentCell(20, 1);
    f.history->clear();
    const QString first = f.grid.cellText(20, 1);
    const QString second = f.grid.cellText(21, 1);
    f.grid.keyPress('3'); // then on to row 21
    f.grid.keyPress('5');
    QCOMPARE(f.grid.currentRow(), 22);
    QCOMPARE(f.steps(), 2);
    f.grid.setCurrentCell(20, 2);
    f.grid.keyPress('0');
    f.grid.keyPress('0');
    f.grid.keyPress('7');
    f.grid.setCurrentCell(21, 2);
    f.grid.keyPress('C');
    f.grid.setCurrentCell(22, 2);
    QCOMPARE(f.steps(), 4);

    f.history->undo();
    QCOMPARE(f.grid.cellText(21, 2), QString::number(1 + ((20 * 4) * 5) % 31));
    QCOMPARE(f.grid.currentRow(), 21);
    QCOMPARE(f.grid.currentColumn(), 2);
    f.history->undo();
    QCOMPARE(f.grid.cellText(20, 2), QString::number(1 + ((19 * 4) * 5) % 31));
    f.history->redo();
    f.history->redo();
    QCOMPARE(f.grid.cellText(20, 2), QStringLiteral("007"));
    QCOMPARE(f.grid.cellText(21, 2), QString());
    f.history->undo();
    f.history->undo();
    f.history->undo();
    QCOMPARE(f.grid.cellText(21, 1), second);
    QCOMPARE(f.grid.cellText(20, 1), QStringLiteral("3"));
    QCOMPARE(f.grid.currentRow(), 21);
    QCOMPARE(f.grid.currentColumn(), 1);
    f.history->undo();
    QCOMPARE(f.grid.cellText(20, 1), first);
    QCOMPARE(f.grid.currentRow(), 20);
}

// Going back in the middle of typing takes back the typing so far; forward shows the "45"
// again, not yet left, and leaving it then cuts it within the same step.
void TestGridHistory::undoWhileTypingTakesBackTheTyping()
{
    Fixture f;
    f.grid.setCurrentCell(7, 4);
    f.history->clear();
    const Shown start = shown(f.grid);
    f.grid.keyPress('4');
    f.grid.keyPress('5');

    f.history->undo();
    COMPARE_SHOWN(shown(f.grid), start);
    f.history->redo();
    QCOMPARE(f.grid.currentText(), QStringLiteral("45"));
    QCOMPARE(f.grid.currentRow(), 7);
    QCOMPARE(f.grid.currentColumn(), 4);
    // A digit now starts afresh, as after any bulk change, and is a new step.
    f.grid.keyPress('6');
    QCOMPARE(f.grid.currentText(), QStringLiteral("6"));
    QCOMPARE(f.steps(), 2);
    f.history->undo();
    QCOMPARE(f.grid.currentText(), QStringLiteral("45"));

    f.grid.setCurrentCell(8, 4);
    QCOMPARE(f.grid.cellText(7, 4), QStringLiteral("31"));
    QCOMPARE(f.steps(), 1);
    f.history->undo();
    COMPARE_SHOWN(shown(f.grid), start);
}

// A table conversion leaves a time of 32 in the user's cell when that is its last one, until the
// cell is left; the cut then belongs to the conversion, so one step back shows the grid from
// before it.
void TestGridHistory::cutOfTheLastCellAConversionWroteJoinsIt()
{
    Fixture f;
    f.grid.setCurrentCell(64, 8);
    f.history->clear();
    const Shown before = shown(f.grid);
    f.table.fill(0x00); // mode 0, time 32
    mirelo::tableToGrid(f.table, f.grid);
    QCOMPARE(f.grid.cellText(64, 8), QStringLiteral("32"));
    f.grid.setCurrentCell(2, 2);
    QCOMPARE(f.grid.cellText(64, 8), QStringLiteral("31"));
    QCOMPARE(f.steps(), 1);

    f.history->undo();
    COMPARE_SHOWN(shown(f.grid), before);
    f.history->redo();
    QCOMPARE(f.grid.cellText(64, 8), QStringLiteral("31"));
    QCOMPARE(f.grid.cellText(63, 8), QStringLiteral("31"));
    QCOMPARE(f.grid.currentRow(), 64);
    QCOMPARE(f.grid.currentColumn(), 8);
}

void TestGridHistory::operationsThatChangeNothingAddNoStep_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("table to grid (write, save)")
        << Operation([](Fixture& f) { mirelo::gridToTable(f.grid, f.table); });
    QTest::newRow("the same table shown again") << Operation([](Fixture& f) {
        mirelo::tableToGrid(f.table, f.grid);
        f.history->clear();
        mirelo::tableToGrid(f.table, f.grid);
    });
    QTest::newRow("mode fill with what the column holds") << Operation([](Fixture& f) {
        mirelo::fillModeColumn(f.grid, 1, 0);
        f.history->clear();
        mirelo::fillModeColumn(f.grid, 1, 0);
    });
    QTest::newRow("time fill out of range") << Operation([](Fixture& f) {
        mirelo::fillTimeColumn(f.grid, 4, QStringLiteral("32"));
        mirelo::fillTimeColumn(f.grid, 4, QString());
    });
    QTest::newRow("relative time fill by nothing")
        << Operation([](Fixture& f) { mirelo::fillTimeColumn(f.grid, 6, QStringLiteral("+0.4")); });
    QTest::newRow("keys a cell ignores") << Operation([](Fixture& f) {
        f.grid.setCurrentCell(9, 3);
        for (const char key : {'7', 'z', 'y', 'C', '\b', '\r'}) {
            f.grid.keyPress(key);
        }
        f.grid.setCurrentCell(9, 4);
        f.grid.keyPress('z');
        f.grid.keyPress('y');
        f.grid.setCurrentCell(9, 5);
    });
    QTest::newRow("a time typed back to what it was") << Operation([](Fixture& f) {
        f.grid.setCurrentCell(12, 2);
        const QString text = f.grid.currentText();
        for (const QChar c : text) {
            f.grid.keyPress(c.unicode());
        }
        f.grid.setCurrentCell(13, 2);
    });
}

// Nothing that leaves every text as it was is a step.
void TestGridHistory::operationsThatChangeNothingAddNoStep()
{
    QFETCH(Operation, operation);
    Fixture f;
    f.grid.finishEdit(); // the "45" is not the point here
    f.history->clear();
    operation(f);
    QCOMPARE(f.steps(), 0);
    QVERIFY(!f.history->canUndo());
}

// A step on a range goes back with that range selected, whatever was selected since.
void TestGridHistory::stepsBringBackTheirSelection()
{
    Fixture f;
    const mirelo::GridRange range{3, 6, 2, 6}; // holds the current cell, (5, 6)
    f.grid.setSelection(range);
    f.grid.setCellTexts({{3, 2, QStringLiteral("9")}, {6, 6, QStringLiteral("3")}});
    f.grid.setCurrentCell(40, 1);
    f.grid.selectSteps(44, true);
    QCOMPARE(f.steps(), 1);

    f.history->undo();
    QCOMPARE(f.grid.selection(), range);
    QCOMPARE(f.grid.currentText(), QStringLiteral("45"));
    f.history->redo();
    QCOMPARE(f.grid.selection(), range);
    QCOMPARE(f.grid.cellText(3, 2), QStringLiteral("9"));
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 6);
    // Extending goes on from the range's far corner from the current cell.
    f.grid.extendSelection(5, 7);
    QCOMPARE(f.grid.selection(), (mirelo::GridRange{3, 5, 2, 7}));
}

void TestGridHistory::newEditAfterUndoDropsTheRedoSteps()
{
    Fixture f;
    f.history->clear();
    mirelo::fillModeColumn(f.grid, 1, 1);
    mirelo::fillModeColumn(f.grid, 3, 2);
    mirelo::fillModeColumn(f.grid, 5, 3);
    f.history->undo();
    f.history->undo();
    QVERIFY(f.history->canRedo());
    f.grid.setCurrentCell(1, 8);
    f.grid.keyPress('9');
    QVERIFY(!f.history->canRedo());
    QCOMPARE(f.steps(), 2);
    f.history->redo();                                    // nothing to redo
    QCOMPARE(f.grid.cellText(1, 3), QStringLiteral("1")); // step 1, LED2: mode 1 as before
    f.history->undo();
    f.history->undo();
    QCOMPARE(f.grid.cellText(1, 1), QStringLiteral("0"));
}

// At least a hundred steps back, each to exactly what was shown.
void TestGridHistory::keepsAtLeastAHundredSteps()
{
    Fixture f;
    f.grid.finishEdit();
    f.history->clear();
    const int kept = std::min(150, GridHistory::stepLimit);
    QList<Shown> states{shown(f.grid)};
    for (int i = 0; f.steps() < kept; ++i) {
        if (i % 3 == 0) {
            mirelo::fillTimeColumn(f.grid, 2 * (i % 4) + 2, QString::number(1 + i % 31));
        } else {
            f.grid.setCurrentCell(1 + i % 64, 2 * (i % 4) + 2);
            f.grid.keyPress('1' + i % 9);
            f.grid.keyPress('0' + i % 10);
            f.grid.setCurrentCell(1 + (i + 1) % 64, 1);
        }
        // A step, or nothing (a text typed over with itself).
        if (f.steps() == states.size()) {
            states << shown(f.grid);
        } else {
            QCOMPARE(shown(f.grid).texts, states.last().texts);
        }
    }
    QVERIFY(GridHistory::stepLimit >= 100);
    for (int back = 1; back <= kept; ++back) {
        QVERIFY(f.history->canUndo());
        f.history->undo();
        QCOMPARE(shown(f.grid).texts, states.at(kept - back).texts);
    }
    QVERIFY(!f.history->canUndo());
}

// A mode list's choices, one after the other, as the window makes them: each a fill of the
// list's column in a JoinScope of that column.
void choose(Fixture& f, int column, int mode)
{
    const GridHistory::JoinScope joining(*f.history, column);
    mirelo::fillModeColumn(f.grid, column, mode);
}

void TestGridHistory::joinedChoicesAreOneStep_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("steps");    // the steps it leaves after the typing's own
    QTest::addColumn<int>("undoneTo"); // a step's worth of undo leaves column 3 at this mode
    QTest::newRow("three choices in one list") << Operation([](Fixture& f) {
        choose(f, 3, 1);
        choose(f, 3, 2);
        choose(f, 3, 5);
    }) << 1 << -1;
    QTest::newRow("in two lists by turns: a step each") << Operation([](Fixture& f) {
        choose(f, 3, 1);
        choose(f, 5, 2);
        choose(f, 3, 4);
    }) << 3 << 1;
    QTest::newRow("a cell typed between") << Operation([](Fixture& f) {
        choose(f, 3, 1);
        f.grid.setCurrentCell(9, 1); // mode 2
        f.grid.keyPress('5');
        choose(f, 3, 4);
    }) << 3 << 1;
    QTest::newRow("an undo between: the next choice is a step of its own")
        << Operation([](Fixture& f) {
               choose(f, 3, 1);
               f.grid.setCurrentCell(9, 1);
               f.grid.keyPress('5');
               f.history->undo();
               choose(f, 3, 4);
           })
        << 2 << 1;
    QTest::newRow("there and back again: no step, and the next choice joins nothing older")
        << Operation([](Fixture& f) {
               choose(f, 3, 1);
               choose(f, 5, 3);
               choose(f, 3, 2);
               choose(f, 3, 1);
               choose(f, 5, 4);
           })
        << 3 << 1;
}

void TestGridHistory::joinedChoicesAreOneStep()
{
    QFETCH(Operation, operation);
    QFETCH(int, steps);
    QFETCH(int, undoneTo);
    Fixture f;
    f.grid.finishEdit(); // the typing's own step: the cut of "45"
    f.history->clear();
    const QStringList before = shown(f.grid).texts;
    const QString column3 = f.grid.cellText(40, 3);
    operation(f);
    QCOMPARE(f.history->stack().index(), steps);
    f.history->undo();
    QCOMPARE(f.grid.cellText(40, 3), undoneTo < 0 ? column3 : QString::number(undoneTo));
    while (f.history->canUndo()) {
        f.history->undo();
    }
    QCOMPARE(shown(f.grid).texts, before);
}

MIRELO_TEST_MAIN_CORE(TestGridHistory)
#include "test_gridhistory.moc"
