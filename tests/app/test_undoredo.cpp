#include "editorcommands.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "pattern.h"
#include "devicefixture.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "eepcodec.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

using mirelo::test::parts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::ModalWatcher;

namespace {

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

// The main window with the editor's and the file commands wired, a cleared pattern shown, and
// nothing in the history yet.
struct WindowFixture
{
    WindowFixture()
    {
        clearPatternTable(table);
        tableToGrid(table, grid);
        editor.initModeLists();
        main.show();
        main.activateWindow();
        parts(main).patternGrid->setFocus();
    }

    bool ready()
    {
        return QTest::qWaitForWindowActive(&main) && parts(main).patternGrid->hasFocus() &&
               !history().canUndo();
    }

    GridHistory& history() { return editor.history(); }

    // Back to the grid after a dialog.
    bool refocus()
    {
        main.activateWindow();
        parts(main).patternGrid->setFocus();
        return QTest::qWaitForWindowActive(&main) && parts(main).patternGrid->hasFocus();
    }

    void clickCell(int row, int col)
    {
        PatternGridView* view = parts(main).patternGrid;
        const QModelIndex index = view->model()->index(row - 1, col - 1);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Keys as the user types them, to whatever has the focus.
    static void type(const QString& keys) { QTest::keyClicks(QApplication::focusWidget(), keys); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // While the grid is disabled the focus may have gone: the window gets the keys then.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : QApplication::activeWindow();
        QTest::keyClick(target, key, modifiers);
    }
    static void undoKey() { press(Qt::Key_Z, Qt::ControlModifier); }
    static void redoKey(int way)
    {
        if (way == 0) {
            press(Qt::Key_Y, Qt::ControlModifier);
        } else {
            press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
    }

    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    FileCommands files{main, table, grid, gate, QString()};
    ModalWatcher watcher;
};

using Action = std::function<void(WindowFixture&)>;

// Answers the next file dialog with `path`.
void answerFileDialog(ModalWatcher& watcher, const QString& path)
{
    watcher.onNext([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        nameEdit->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestUndoRedo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editMenuItemsAreNamedForScreenReaders();
    void cellEditByKeysUndoneAndRedoneByShortcuts_data();
    void cellEditByKeysUndoneAndRedoneByShortcuts();
    void zAndYTypedIntoCellsFollowTheCellRules();
    void windowToolsAreStepsOfTheirOwn_data();
    void windowToolsAreStepsOfTheirOwn();
    void arrowingThroughAModeListIsOneStep_data();
    void arrowingThroughAModeListIsOneStep();
    void openRefillsAreSteps_data();
    void openRefillsAreSteps();
    void savesAddNoStep();
    void readsRefillAsAStepWritesAndRestoresAddNone_data();
    void readsRefillAsAStepWritesAndRestoresAddNone();
    void nothingWhileAnExchangeRuns();

private:
    QTemporaryDir m_dir;
};

void TestUndoRedo::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestUndoRedo::editMenuItemsAreNamedForScreenReaders()
{
    WindowFixture f;
    QVERIFY(f.ready());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(parts(f.main).editMenu);
    QVERIFY(menu);
    QCOMPARE(menu->childCount(), 14);
    QCOMPARE(menu->child(0)->text(QAccessible::Name), QStringLiteral("元に戻す(U)"));
    QCOMPARE(menu->child(1)->text(QAccessible::Name), QStringLiteral("やり直し(R)"));
    QCOMPARE(menu->child(3)->text(QAccessible::Name), QStringLiteral("切り取り(T)"));
    QCOMPARE(menu->child(11)->text(QAccessible::Name), QStringLiteral("ステップを削除(L)"));
    QCOMPARE(menu->child(13)->text(QAccessible::Name), QStringLiteral("パターン生成(G)..."));
    QVERIFY(menu->child(0)->state().disabled);
    QVERIFY(!menu->child(0)->text(QAccessible::Accelerator).isEmpty());
}

void TestUndoRedo::cellEditByKeysUndoneAndRedoneByShortcuts_data()
{
    QTest::addColumn<int>("redoWay");
    QTest::newRow("Ctrl+Y") << 0;
    QTest::newRow("Ctrl+Shift+Z") << 1;
}

// A time typed into a cell and cut back on leaving it, undone in one step with Ctrl+Z from the
// grid, redone with either redo key; the menu items follow.
void TestUndoRedo::cellEditByKeysUndoneAndRedoneByShortcuts()
{
    QFETCH(int, redoWay);
    WindowFixture f;
    QVERIFY(f.ready());
    QVERIFY(!parts(f.main).undoAction->isEnabled());

    f.clickCell(5, 4);
    WindowFixture::type(QStringLiteral("45"));
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("45"));
    QVERIFY(parts(f.main).undoAction->isEnabled());
    WindowFixture::press(Qt::Key_Down);
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("31"));
    QCOMPARE(f.grid.currentRow(), 6);

    WindowFixture::undoKey();
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("1"));
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 4);
    QCOMPARE(parts(f.main).patternGrid->currentIndex(),
             parts(f.main).patternGrid->model()->index(4, 3));
    QVERIFY(!parts(f.main).undoAction->isEnabled());
    QVERIFY(parts(f.main).redoAction->isEnabled());
    QVERIFY(parts(f.main).patternGrid->hasFocus());

    WindowFixture::redoKey(redoWay);
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("31"));
    QVERIFY(parts(f.main).undoAction->isEnabled());
    QVERIFY(!parts(f.main).redoAction->isEnabled());

    // The menu items do the same.
    parts(f.main).undoAction->trigger();
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("1"));
    parts(f.main).redoAction->trigger();
    QCOMPARE(f.grid.cellText(5, 4), QStringLiteral("31"));

    // Undo in the middle of typing takes the typing back; redo shows it as it was.
    f.clickCell(9, 2);
    WindowFixture::type(QStringLiteral("007"));
    WindowFixture::undoKey();
    QCOMPARE(f.grid.cellText(9, 2), QStringLiteral("1"));
    WindowFixture::redoKey(redoWay);
    QCOMPARE(f.grid.cellText(9, 2), QStringLiteral("007"));
    QCOMPARE(f.grid.currentRow(), 9);
    // Afresh: the next digit replaces the text.
    WindowFixture::type(QStringLiteral("8"));
    QCOMPARE(f.grid.cellText(9, 2), QStringLiteral("8"));
}

// Plain "z" and "y" are keys like any other in a cell: a mode cell ignores them and keeps the
// cursor, a time cell ignores them too; neither undoes or redoes anything.
void TestUndoRedo::zAndYTypedIntoCellsFollowTheCellRules()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(3, 3);
    WindowFixture::type(QStringLiteral("4"));
    QCOMPARE(f.grid.currentRow(), 4);
    f.clickCell(3, 4);
    WindowFixture::type(QStringLiteral("2"));
    WindowFixture::undoKey(); // the "2"
    QVERIFY(f.history().canUndo());
    QVERIFY(f.history().canRedo());
    const QStringList before = gridTexts(f.grid);

    for (const int col : {3, 4}) {
        f.clickCell(3, col);
        WindowFixture::type(QStringLiteral("zyZY"));
        QCOMPARE(gridTexts(f.grid), before);
        QCOMPARE(f.grid.currentRow(), 3);
        QCOMPARE(f.grid.currentColumn(), col);
    }
    QCOMPARE(f.history().stack().count(), 2);
    QCOMPARE(f.history().stack().index(), 1);
}

void TestUndoRedo::windowToolsAreStepsOfTheirOwn_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("mode list") << Action([](WindowFixture& f) { f.editor.modeChosen(2, 4); });
    QTest::newRow("time box, absolute") << Action([](WindowFixture& f) {
        parts(f.main).timeBoxes[0]->setFocus();
        WindowFixture::type(QStringLiteral("05"));
        WindowFixture::press(Qt::Key_Return);
    });
    QTest::newRow("time box, relative, by its button") << Action([](WindowFixture& f) {
        parts(f.main).timeBoxes[3]->setText(QStringLiteral("+3"));
        QTest::mouseClick(parts(f.main).timeFillButtons[3], Qt::LeftButton);
    });
    QTest::newRow("copy LED1 to LED2") << Action([](WindowFixture& f) {
        QTest::mouseClick(parts(f.main).copyLed1To2Button, Qt::LeftButton);
    });
    QTest::newRow("copy LED2 to LED1") << Action([](WindowFixture& f) {
        QTest::mouseClick(parts(f.main).copyLed2To1Button, Qt::LeftButton);
    });
    QTest::newRow("buffer clear") << Action(
        [](WindowFixture& f) { parts(f.main).clearBufferAction->trigger(); });
}

// Each tool is one step, undone with the texts from before it (the cell being typed into, which
// the tool cut first, is a step of its own), and redone as the tool left the grid.
void TestUndoRedo::windowToolsAreStepsOfTheirOwn()
{
    QFETCH(Action, action);
    WindowFixture f;
    QVERIFY(f.ready());
    // Texts the table cannot hold, and a time being typed.
    f.clickCell(2, 2);
    WindowFixture::type(QStringLiteral("007"));
    f.clickCell(3, 1);
    WindowFixture::type(QStringLiteral("3"));
    f.clickCell(4, 4);
    WindowFixture::type(QStringLiteral("C"));
    f.clickCell(10, 3);
    WindowFixture::type(QStringLiteral("5"));
    f.clickCell(6, 8);
    WindowFixture::type(QStringLiteral("45"));
    const QStringList typed = gridTexts(f.grid);
    const int steps = f.history().stack().count();

    action(f);
    QVERIFY(f.refocus());
    const QStringList after = gridTexts(f.grid);
    QVERIFY(after != typed);
    // The typing, its cut included, was a step already.
    QCOMPARE(f.history().stack().count(), steps + 1);
    const PatternBytes tableAfter = f.table;

    WindowFixture::undoKey();
    QStringList cut = typed;
    cut[5 * 8 + 7] = QStringLiteral("31");
    QCOMPARE(gridTexts(f.grid), cut);
    QCOMPARE(f.grid.currentRow(), 6);
    QCOMPARE(f.grid.currentColumn(), 8);
    QVERIFY(f.grid.freshFlag());
    WindowFixture::undoKey();
    QStringList untyped = typed;
    untyped[5 * 8 + 7] = QStringLiteral("1");
    QCOMPARE(gridTexts(f.grid), untyped);
    WindowFixture::redoKey(0);
    WindowFixture::redoKey(1);
    QCOMPARE(gridTexts(f.grid), after);
    // The table is the commands' business: undo and redo leave it as it is.
    QCOMPARE(f.table, tableAfter);
}

using Keys = QList<Qt::Key>;

void TestUndoRedo::arrowingThroughAModeListIsOneStep_data()
{
    QTest::addColumn<Keys>("keys");    // pressed in LED2's mode list
    QTest::addColumn<QString>("mode"); // what column 3 then shows
    QTest::addColumn<int>("steps");    // steps recorded for it
    QTest::newRow("down to 3") << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << "3" << 1;
    QTest::newRow("down and up again") << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "1" << 1;
    QTest::newRow("there and back: no step")
        << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << "0" << 0;
    QTest::newRow("to the end, Home, then down once")
        << Keys{Qt::Key_End, Qt::Key_Home, Qt::Key_Down} << "1" << 1;
}

// Real keys in a mode list: every entry passed fills the column, and the whole walk is one step.
void TestUndoRedo::arrowingThroughAModeListIsOneStep()
{
    QFETCH(Keys, keys);
    QFETCH(QString, mode);
    QFETCH(int, steps);
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(5, 5);
    WindowFixture::type(QStringLiteral("4")); // a step of its own before the list
    const int before = f.history().stack().count();
    QComboBox* list = parts(f.main).modeLists[1];
    list->setFocus();
    QVERIFY(list->hasFocus());
    for (const Qt::Key key : keys) {
        QTest::keyClick(list, key);
    }
    QCOMPARE(f.grid.cellText(64, 3), mode);
    QCOMPARE(f.history().stack().count(), before + steps);

    f.undoKey();
    // Column 3 as it was before the list was touched; the cell typed before stays.
    for (int row = 1; row <= 64; ++row) {
        QCOMPARE(f.grid.cellText(row, 3), QStringLiteral("0"));
    }
    QCOMPARE(f.grid.cellText(5, 5), steps == 0 ? QStringLiteral("0") : QStringLiteral("4"));

    // Choices in the list with something else between them are steps of their own.
    f.redoKey(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    f.clickCell(7, 1);
    WindowFixture::type(QStringLiteral("2"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    const int afterBoth = f.history().stack().count();
    f.undoKey();
    QCOMPARE(f.history().stack().index(), afterBoth - 1);
    QCOMPARE(f.grid.cellText(7, 1), QStringLiteral("2"));
}

void TestUndoRedo::openRefillsAreSteps_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<bool>("failureBox");
    QTest::newRow("a pattern file") << QByteArray(eepFileText(filledPattern(0x8C))) << false;
    QTest::newRow("a name that does not exist") << QByteArray() << false;
    QTest::newRow("a file that stops part way")
        << QByteArray(":02000000ABCD86\r\n:02020000ABCD84\r\n:02000200EF010C\r\n") << true;
}

// Open refills the grid, with a file, without one, or with part of one: one step each, undone
// to the edits from before it.
void TestUndoRedo::openRefillsAreSteps()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, failureBox);
    WindowFixture f;
    QVERIFY(f.ready());
    const QString path = m_dir.filePath(QStringLiteral("open-%1.eep").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QVERIFY(writeFile(path, content));
    }
    f.clickCell(1, 1);
    WindowFixture::type(QStringLiteral("5"));
    f.clickCell(1, 2);
    WindowFixture::type(QStringLiteral("012"));
    const QStringList edited = gridTexts(f.grid);
    const int steps = f.history().stack().count();

    answerFileDialog(f.watcher, path);
    if (failureBox) {
        f.watcher.answerMessageBox();
    }
    parts(f.main).openAction->trigger();
    QVERIFY(f.watcher.waitUntilDone());
    const QStringList opened = gridTexts(f.grid);
    QVERIFY(opened != edited);
    QCOMPARE(f.history().stack().count(), steps + 1);

    QVERIFY(f.refocus());
    WindowFixture::undoKey();
    QCOMPARE(gridTexts(f.grid), edited);
    QCOMPARE(f.grid.currentRow(), 1);
    QCOMPARE(f.grid.currentColumn(), 2);
    WindowFixture::redoKey(0);
    QCOMPARE(gridTexts(f.grid), opened);
}

// Save and Save As rebuild the table from the grid and change no cell: no step.
void TestUndoRedo::savesAddNoStep()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.clickCell(7, 5);
    WindowFixture::type(QStringLiteral("2"));
    f.clickCell(7, 6);
    WindowFixture::type(QStringLiteral("09"));
    const QString path = m_dir.filePath(QStringLiteral("saved.eep"));
    answerFileDialog(f.watcher, path);
    parts(f.main).openAction->trigger(); // a name that does not exist yet: the target of Save
    QVERIFY(f.watcher.waitUntilDone());
    QVERIFY(f.refocus());
    f.clickCell(7, 6);
    WindowFixture::type(QStringLiteral("09"));
    const int steps = f.history().stack().count();
    const int index = f.history().stack().index();

    parts(f.main).saveAction->trigger();
    QVERIFY(QFile::exists(path));
    answerFileDialog(f.watcher, m_dir.filePath(QStringLiteral("saved-as.eep")));
    parts(f.main).saveAsAction->trigger();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.history().stack().count(), steps);
    QCOMPARE(f.history().stack().index(), index);
    QCOMPARE(f.grid.cellText(7, 6), QStringLiteral("09"));
}

void TestUndoRedo::readsRefillAsAStepWritesAndRestoresAddNone_data()
{
    QTest::addColumn<QStringList>("kitOptions");
    QTest::newRow("a read") << QStringList();
    QTest::newRow("a failed read: the kit hangs up after 100 bytes")
        << QStringList{QStringLiteral("--hangup-at"), QStringLiteral("100")};
    QTest::newRow("a failed read: wrong terminator")
        << QStringList{QStringLiteral("--wrong-terminator")};
}

// A read refills the grid from the table, after a failure too, throwing away edits not yet in
// the table: one step back brings them back exactly. A write and a restore add no step.
void TestUndoRedo::readsRefillAsAStepWritesAndRestoresAddNone()
{
    QFETCH(QStringList, kitOptions);
    DeviceFixture f;
    QVERIFY(f.startKit(kitOptions, 1, test::distinctPattern(3)));
    QVERIFY(f.connectPort());
    f.editor->history().clear();
    GridHistory& history = f.editor->history();

    // Edits the table does not hold yet.
    f.grid.setCurrentCell(2, 1);
    f.grid.keyPress('5');
    f.grid.setCurrentCell(2, 2);
    for (const char key : {'0', '0', '7'}) {
        f.grid.keyPress(key);
    }
    f.grid.setCurrentCell(3, 4);
    f.grid.keyPress('C');
    f.grid.setCurrentCell(4, 6);
    f.grid.keyPress('4');
    f.grid.keyPress('5');
    const QStringList edited = f.gridTexts();
    const int steps = history.stack().count();

    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).readButton->click(); }));
    QCOMPARE(f.boxes.size(), 1);
    // One step for the read; the cut of the "45" it made first ended the typing's step.
    QCOMPARE(history.stack().count(), steps + 1);
    QStringList cut = edited;
    cut[3 * 8 + 5] = QStringLiteral("31");
    const QStringList read = f.gridTexts();
    QVERIFY(read != cut);

    parts(*f.main).undoAction->trigger();
    QCOMPARE(f.gridTexts(), cut);
    QCOMPARE(f.grid.currentRow(), 4);
    QCOMPARE(f.grid.currentColumn(), 6);
    parts(*f.main).redoAction->trigger();
    QCOMPARE(f.gridTexts(), read);
    parts(*f.main).undoAction->trigger();
    QCOMPARE(f.gridTexts(), cut);

    if (!f.com.isOpen()) {
        return; // the kit hung up
    }
    const int index = history.stack().index();
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).writeButton->click(); }));
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).restoreDefaultAction->trigger(); }));
    QCOMPARE(f.boxes.size(), 3);
    QCOMPARE(history.stack().index(), index);
    QVERIFY(history.canRedo()); // nothing new came in its way
    QCOMPARE(f.gridTexts(), cut);
}

// While an exchange holds the gate, the items are disabled, their shortcuts do nothing, and a
// late call does nothing either.
void TestUndoRedo::nothingWhileAnExchangeRuns()
{
    WindowFixture f;
    QVERIFY(f.ready());
    f.editor.modeChosen(1, 2);
    f.editor.modeChosen(2, 3);
    parts(f.main).undoAction->trigger();
    const QStringList before = gridTexts(f.grid);
    QVERIFY(parts(f.main).undoAction->isEnabled());
    QVERIFY(parts(f.main).redoAction->isEnabled());
    {
        const BusyGate::Hold hold = f.gate.tryHold();
        QVERIFY(!parts(f.main).undoAction->isEnabled());
        QVERIFY(!parts(f.main).redoAction->isEnabled());
        f.main.activateWindow();
        WindowFixture::undoKey();
        WindowFixture::redoKey(0);
        f.editor.undo();
        f.editor.redo();
        QCOMPARE(gridTexts(f.grid), before);
    }
    QVERIFY(parts(f.main).undoAction->isEnabled());
    QVERIFY(parts(f.main).redoAction->isEnabled());
    parts(f.main).undoAction->trigger();
    QVERIFY(gridTexts(f.grid) != before);
}

MIRELO_TEST_MAIN(TestUndoRedo)
#include "test_undoredo.moc"
