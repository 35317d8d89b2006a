#include "editorcommands.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "eepcodec.h"
#include "examplepatterns.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using mirelo::test::parts;
using namespace mirelo;
using mirelo::test::ModalWatcher;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with the editor's and the file commands wired, the program in the build tree
// (where the examples are copied beside it), a pattern of the user's in the grid; with
// `userFile`, that file opened first.
struct Fixture
{
    explicit Fixture(const QString& appFolder = QStringLiteral(MIRELO_BIN_DIR "/"),
                     const QString& userFile = {})
        : files{main, table, grid, gate, appFolder}
    {
        editor.clearBuffer();
        main.show();
        if (!userFile.isEmpty()) {
            watcher.onNext([userFile](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                QVERIFY(dialog);
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(userFile);
                static_cast<QDialog*>(dialog)->accept();
            });
            files.openFile();
        }
        editor.history().clear();
        // The user's own work: LED1 mode 3 in rows 1 to 3.
        grid.setCurrentCell(1, 1);
        for (int i = 0; i < 3; ++i) {
            grid.keyPress('3');
        }
        grid.setCurrentCell(10, 2);
        userTexts = texts();
    }

    QStringList texts() const
    {
        QStringList all;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                all << grid.cellText(row, col);
            }
        }
        return all;
    }

    // The texts tableToGrid leaves for a pattern.
    static QStringList textsOf(const PatternBytes& pattern)
    {
        GridModel shown;
        tableToGrid(pattern, shown);
        QStringList all;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                all << shown.cellText(row, col);
            }
        }
        return all;
    }

    int steps() { return editor.history().stack().count(); }

    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    FileCommands files;
    ModalWatcher watcher;
    QStringList userTexts;
};

} // namespace

class TestOpenExample : public QObject
{
    Q_OBJECT

private slots:
    void menuListsEveryExample();
    void exampleFillsTheGridAsOpenDoes_data();
    void exampleFillsTheGridAsOpenDoes();
    void exampleIsNeverTheOpenFile();
    void failureLeavesThePatternAlone_data();
    void failureLeavesThePatternAlone();
    void nothingWhileTheKitIsBusy();
};

void TestOpenExample::menuListsEveryExample()
{
    Fixture f;
    QMenu* menu = parts(f.main).examplesMenu;
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("サンプルを開く(&E)"));
    // In the File menu, right after Open.
    const QList<QAction*> fileItems = parts(f.main).fileMenu->actions();
    const qsizetype open = fileItems.indexOf(parts(f.main).openAction);
    QCOMPARE(fileItems.value(open + 1), menu->menuAction());

    QStringList names;
    for (QAction* a : menu->actions()) {
        names << a->text();
    }
    QCOMPARE(names, (QStringList{"追いかけ", "往復", "呼吸", "ウェーブ", "交互点滅", "鼓動",
                                 "日の出", "きらめき"}));
    QCOMPARE(parts(f.main).exampleActions.size(), examplePatterns().size());
    QCOMPARE(parts(f.main).exampleActions.front()->statusTip(),
             QStringLiteral("4つのLEDが1つずつ順番に点灯して回ります。"));
    for (QAction* a : parts(f.main).exampleActions) {
        QVERIFY2(a->statusTip().endsWith(QStringLiteral("。")), qPrintable(a->text()));
    }

    // Hovering an item shows its description on the status bar, as Qt shows status tips: the
    // menus opened from the menu bar, as the user opens them.
    f.main.menuBar()->setActiveAction(parts(f.main).fileMenu->menuAction());
    QVERIFY(QTest::qWaitForWindowExposed(parts(f.main).fileMenu));
    parts(f.main).fileMenu->setActiveAction(menu->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(parts(f.main).fileMenu, &right);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseMove(menu, menu->actionGeometry(parts(f.main).exampleActions[2]).center());
    QCOMPARE(f.main.statusBar()->currentMessage(),
             QStringLiteral("4つのLEDがそろって、ゆっくり明るくなっては暗くなります。"));
    // A screen reader finds each item by its name.
    QAccessibleInterface* menuAccess = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuAccess);
    QCOMPARE(menuAccess->childCount(), 8);
    QCOMPARE(menuAccess->child(3)->text(QAccessible::Name), QStringLiteral("ウェーブ"));
    menu->close();
}

void TestOpenExample::exampleFillsTheGridAsOpenDoes_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < examplePatterns().size(); ++i) {
        QTest::newRow(examplePatterns()[i].fileName) << int(i);
    }
}

void TestOpenExample::exampleFillsTheGridAsOpenDoes()
{
    QFETCH(int, index);
    Fixture f;
    const ExamplePattern& example = examplePatterns().at(std::size_t(index));
    const int stepsBefore = f.steps();
    QSignalSpy safe(&f.files, &FileCommands::patternMadeSafe);

    parts(f.main).exampleActions[std::size_t(index)]->trigger();

    QCOMPARE(f.texts(), Fixture::textsOf(example.build()));
    // Nothing is lost by closing on it: it counts as saved, though it is no open file.
    QCOMPARE(safe.count(), 1);
    QVERIFY(safe.first().first().value<PatternBytes>() == example.build());
    QCOMPARE(f.main.statusText(StatusPanel::Message), QStringLiteral("バッファーをクリアしました。"));
    QCOMPARE(f.main.statusText(StatusPanel::File),
             QStringLiteral("サンプル「%1」").arg(QString::fromUtf8(example.name)));
    QVERIFY(f.watcher.seen.isEmpty());
    // One step: undoing it gives back the user's pattern, redoing it the example.
    QCOMPARE(f.steps(), stepsBefore + 1);
    f.editor.undo();
    QCOMPARE(f.texts(), f.userTexts);
    f.editor.redo();
    QCOMPARE(f.texts(), Fixture::textsOf(example.build()));
}

void TestOpenExample::exampleIsNeverTheOpenFile()
{
    // A file of the user's was open; the example does not take its place, so Save neither
    // writes the example over that file nor over the example's own.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mine = dir.filePath(QStringLiteral("mine.eep"));
    const QByteArray mineBytes = eepFileText(filledPattern(patternByte(3, 7)));
    QFile file(mine);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mineBytes);
    file.close();

    Fixture f(QStringLiteral(MIRELO_BIN_DIR "/"), mine);
    QCOMPARE(f.files.openFileName(), QDir::toNativeSeparators(mine));
    const QString kept = QStringLiteral(MIRELO_BIN_DIR "/examples/chase.eep");
    const QByteArray keptBytes = fileBytes(kept);
    parts(f.main).exampleActions[0]->trigger();
    QVERIFY(f.files.openFileName().isEmpty());

    f.watcher.answerMessageBox();
    f.files.saveFile();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 1);
    QCOMPARE(f.watcher.seen[0].text, QStringLiteral("ファイルがオープンされていません．"));
    QCOMPARE(f.main.statusText(StatusPanel::Message),
             QStringLiteral("ファイルがオープンされていません"));
    QCOMPARE(fileBytes(mine), mineBytes);
    QCOMPARE(fileBytes(kept), keptBytes);
}

void TestOpenExample::failureLeavesThePatternAlone_data()
{
    QTest::addColumn<QByteArray>("chaseFile"); // empty: no examples folder at all
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("no examples folder beside the program or installed")
        << QByteArray() << "サンプルのフォルダーが見つかりません";
    QTest::newRow("a damaged file") << QByteArray(":10000000zz\r\n") << "ファイル ";
    QTest::newRow("a file that is not there") << QByteArray("-") << "ファイル ";
}

void TestOpenExample::failureLeavesThePatternAlone()
{
    QFETCH(QByteArray, chaseFile);
    QFETCH(QString, reasonStart);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A program folder deep enough that the installed place, seen from it, is inside the tree.
    const QString program = root.filePath(QStringLiteral("a/b/c/program"));
    QVERIFY(QDir().mkpath(program));
    if (!chaseFile.isEmpty()) {
        QVERIFY(QDir().mkpath(program + QStringLiteral("/examples")));
        if (chaseFile != "-") {
            QFile file(program + QStringLiteral("/examples/chase.eep"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(chaseFile);
        }
    }

    const QString mine = root.filePath(QStringLiteral("mine.eep"));
    QFile file(mine);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(eepFileText(filledPattern(patternByte(3, 7))));
    file.close();
    Fixture f(program + QLatin1Char('/'), mine);
    const QString filePanel = f.main.statusText(StatusPanel::File);
    const int stepsBefore = f.steps();
    f.watcher.answerMessageBox();
    parts(f.main).exampleActions[0]->trigger();
    QVERIFY(f.watcher.waitUntilDone());

    QCOMPARE(f.watcher.seen.size(), 1);
    const auto box = f.watcher.seen[0];
    QCOMPARE(box.title, QStringLiteral("ﾌｧｲﾙ読込み失敗"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("サンプル「追いかけ」を開けませんでした。"));
    QVERIFY2(lines.value(1).startsWith(reasonStart), qPrintable(box.text));
    QCOMPARE(lines.last(), QStringLiteral("パターンは変わっていません。"));
    QCOMPARE(f.main.statusText(StatusPanel::Message), QStringLiteral("サンプルを開けませんでした"));
    // Nothing else changed: the grid, the history, the open file, the file panel.
    QCOMPARE(f.texts(), f.userTexts);
    QCOMPARE(f.steps(), stepsBefore);
    QCOMPARE(f.files.openFileName(), QDir::toNativeSeparators(mine));
    QCOMPARE(f.main.statusText(StatusPanel::File), filePanel);
}

void TestOpenExample::nothingWhileTheKitIsBusy()
{
    Fixture f;
    {
        BusyGate::Hold hold = f.gate.tryHold();
        QVERIFY(hold);
        // The menu is disabled with the rest of the File menu; a late trigger does nothing.
        QVERIFY(!parts(f.main).examplesMenu->menuAction()->isEnabled());
        f.files.openExample(0);
        QCOMPARE(f.texts(), f.userTexts);
    }
    QVERIFY(parts(f.main).examplesMenu->menuAction()->isEnabled());
}

MIRELO_TEST_MAIN(TestOpenExample)
#include "test_openexample.moc"
