#include "filecommands.h"
#include "outsiderequests.h"
#include "recoverywriter.h"
#include "unsavedwork.h"
#include "devicefixture.h"
#include "gridhistory.h"
#include "gridpattern.h"
#include "patterngridview.h"
#include "eepcodec.h"
#include "handover.h"
#include "handoversender.h"
#include "recentfiles.h"
#include "recoveryfile.h"
#include "handtimerclock.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::parts;

namespace {

const QString unsavedTitle = QStringLiteral("ﾃﾞｰﾀ未保存");
const QString replaceText = QStringLiteral("パターンの変更が、ファイルにもマイコンにも保存されていま"
                                           "せん。\r保存してから続けますか？");
const QString closeText = QStringLiteral("パターンの変更が、ファイルにもマイコンにも保存されていま"
                                         "せん。\r保存してから終了しますか？");
const QStringList unsavedButtons = {"保存(&S)", "保存しない(&N)", "キャンセル"};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PatternBytes patternFor(int seed)
{
    PatternBytes pattern{};
    const QByteArray bytes = test::distinctPattern(seed);
    std::copy_n(bytes.cbegin(), patternByteCount, pattern.begin());
    return pattern;
}

QStringList textsOf(const GridTexts& texts)
{
    return QStringList(texts.begin(), texts.end());
}

// The main window as start-up wires it: the editor's, the file and the device commands, the
// unsaved work with its recovery file in a folder of the test's own, and the requests from
// outside (a drop, a second start) on a hand-over socket of the test's own. The user works with
// the mouse and the keys on the real window.
struct Fixture : DeviceFixture
{
    Fixture()
        : recoveryPath(folder.filePath(QStringLiteral("data/recovery.txt")))
    {
        main->setWindowTitle(QStringLiteral("MIRELO[*]"));
        files = std::make_unique<FileCommands>(*main, table, grid, gate,
                                               QStringLiteral(MIRELO_BIN_DIR "/"));
        unsaved = std::make_unique<UnsavedWork>(*main, grid, *files, *commands, recoveryPath);
        server.listen(folder.filePath(QStringLiteral("mirelo.socket")));
        outside = std::make_unique<OutsideRequests>(*main, *files, gate, server);
        outside->startTaking();
        editor->history().clear();
        main->activateWindow();
        view()->setFocus();
    }
    ~Fixture()
    {
        outside.reset();
        unsaved.reset();
        files.reset();
    }

    PatternGridView* view() const { return parts(*main).patternGrid; }

    QString writeFile(const QString& name, const PatternBytes& pattern)
    {
        const QString path = QDir::toNativeSeparators(folder.filePath(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(eepFileText(pattern)) < 0) {
            return {};
        }
        return path;
    }

    void clickCell(int row, int col)
    {
        const QModelIndex index = view()->model()->index(row - 1, col - 1);
        view()->scrollTo(index);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(index).center());
    }
    // Keys into the grid, after a click on a cell or refocus().
    void typeKeys(const QString& keys) { QTest::keyClicks(view(), keys); }
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view(), key, modifiers);
    }
    // Back to the grid without touching a cell, as Tab or a click on the window's frame does;
    // without a window manager nothing gives the keys back once a box has closed.
    bool refocus()
    {
        main->activateWindow();
        view()->setFocus();
        return QTest::qWaitForWindowActive(main.get()) && view()->hasFocus();
    }

    // Answers the next file dialog with `name`, as the user types it.
    void answerFileDialog(const QString& name)
    {
        watcher.onNext([name](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                QFAIL(qPrintable(QStringLiteral("expected a file dialog, got a %1")
                                     .arg(QString::fromLatin1(w->metaObject()->className()))));
                return;
            }
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // Closes the window as its close box does; whether it closed for good.
    bool close()
    {
        QSignalSpy closing(main.get(), &MainWindow::closing);
        main->close();
        watcher.waitUntilDone();
        return !closing.isEmpty();
    }

    QTemporaryDir folder;
    QString recoveryPath;
    std::unique_ptr<FileCommands> files;
    std::unique_ptr<UnsavedWork> unsaved;
    HandOverServer server;
    std::unique_ptr<OutsideRequests> outside;
};

// The ways a command puts another pattern in the grid.
enum class Way
{
    OpenKey,    // Ctrl+O
    OpenButton, // the picture button "開く"
    Recent,     // "最近使ったファイル(&R)"
    Drop,       // a file dropped on the window
    HandOver,   // a second start, or the file manager, names a file
    Example,    // "サンプルを開く(&E)"
    Read,       // "読出し"
};

// A drop of `path` on the window, as the desktop delivers it.
void drop(MainWindow& main, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &dropped);
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestReplacingWork : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearRecentFiles(); }
    void replacingCommandsAskFirst_data();
    void replacingCommandsAskFirst();
    void failedReadKeepsTheWork_data();
    void failedReadKeepsTheWork();
    void aDigitAfterABulkOperationLandsInTheUsersCell_data();
    void aDigitAfterABulkOperationLandsInTheUsersCell();
};

void TestReplacingWork::replacingCommandsAskFirst_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("button"); // none: nothing is unsaved, nothing asked
    QTest::addColumn<bool>("fileOpen");
    const std::pair<const char*, Way> ways[] = {
        {"Ctrl+O", Way::OpenKey},       {"open button", Way::OpenButton},
        {"recent file", Way::Recent},   {"drop", Way::Drop},
        {"second start", Way::HandOver}, {"example", Way::Example},
        {"read", Way::Read},
    };
    for (const auto& [name, way] : ways) {
        for (const char* button : {"保存(&S)", "保存しない(&N)", "キャンセル", ""}) {
            QTest::addRow("%s, %s", name, *button ? button : "nothing unsaved")
                << way << QString::fromUtf8(button) << true;
        }
    }
    QTest::newRow("Ctrl+O, 保存 with no file open: Save As first")
        << Way::OpenKey << QStringLiteral("保存(&S)") << false;
}

// Each command that puts another pattern in the grid asks first when there is unsaved work,
// before any dialog of its own: 保存 saves and goes on, 保存しない goes on, キャンセル ends it with
// nothing changed and nothing sent to the kit. With nothing unsaved, no question.
void TestReplacingWork::replacingCommandsAskFirst()
{
    QFETCH(Way, way);
    QFETCH(QString, button);
    QFETCH(bool, fileOpen);
    const bool unsavedWork = !button.isEmpty();
    const bool cancel = button == QStringLiteral("キャンセル");
    const bool save = button == QStringLiteral("保存(&S)");
    Fixture f;
    const PatternBytes inKit = patternFor(3);
    QVERIFY(f.startKit({}, 1, test::distinctPattern(3)));
    QVERIFY(f.connectPort());
    const QString mine = f.writeFile(QStringLiteral("mine.eep"), patternFor(5));
    const QString other = f.writeFile(QStringLiteral("other.eep"), patternFor(9));
    const QString savedAs = QDir::toNativeSeparators(f.folder.filePath(QStringLiteral("new.eep")));
    // The other file was opened once, so it is in the list; then the user's own.
    if (fileOpen) {
        QCOMPARE(f.files->openFileNamed(other), FileCommands::OpenOutcome::Read);
        QCOMPARE(f.files->openFileNamed(mine), FileCommands::OpenOutcome::Read);
    }
    const QByteArray mineBefore = fileBytes(mine);
    if (unsavedWork) {
        f.clickCell(5, 1);
        f.typeKeys(QStringLiteral("3"));
        f.clickCell(7, 2);
        f.typeKeys(QStringLiteral("45")); // still being typed: cut to 31 before it is saved
    }
    QCOMPARE(f.unsaved->isModified(), unsavedWork);
    const QStringList before = f.gridTexts();
    const PatternBytes work = [&] {
        GridModel cut;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                cut.setCurrentCell(row, col);
                cut.setCurrentText(f.grid.textAfterLeaving(row, col));
            }
        }
        return patternFromGridTexts(cut);
    }();
    const QString filePanel = f.main->statusText(StatusPanel::File);
    QSignalSpy exchanges(f.protocol.get(), &KitProtocol::exchangeStarted);
    const QByteArray kitHeard = f.kit.received();

    test::SeenQuestion seen;
    if (unsavedWork) {
        f.watcher.answerQuestion(button, &seen);
    }
    if (save && !fileOpen) {
        f.answerFileDialog(savedAs);
    }
    if (!cancel && (way == Way::OpenKey || way == Way::OpenButton)) {
        f.answerFileDialog(other);
    }
    if (!cancel && way == Way::Read) {
        f.answerBox();
    }
    // Nothing unsaved, and no dialog of the command's own: any box is one too many.
    const bool guarded = !unsavedWork && way != Way::OpenKey && way != Way::OpenButton &&
                         way != Way::Read;
    if (guarded) {
        f.watcher.onNext([](QWidget* w) {
            w->close();
            QFAIL("a box where nothing was to be asked");
        });
    }
    QVERIFY(f.refocus());
    switch (way) {
    case Way::OpenKey:
        f.pressKey(Qt::Key_O, Qt::ControlModifier);
        break;
    case Way::OpenButton:
        QTest::mouseClick(parts(*f.main).openButton, Qt::LeftButton);
        break;
    case Way::Recent: {
        const QList<QAction*> items = parts(*f.main).recentMenu->actions();
        QVERIFY(items.size() > 2);
        QCOMPARE(items.at(fileOpen ? 1 : 0)->statusTip(), other);
        items.at(fileOpen ? 1 : 0)->trigger();
        break;
    }
    case Way::Drop:
        drop(*f.main, other);
        break;
    case Way::HandOver: {
        QSignalSpy received(&f.server, &HandOverServer::requestReceived);
        QVERIFY(test::handOverFromAnotherThread(f.server.serverName(), HandOverRequest{other})
                    .taken());
        QVERIFY(!received.isEmpty() || received.wait(10000));
        break;
    }
    case Way::Example:
        parts(*f.main).exampleActions.front()->trigger();
        break;
    case Way::Read:
        QVERIFY(f.runCommand([&] { QTest::mouseClick(parts(*f.main).readButton, Qt::LeftButton); }));
        break;
    }
    if (guarded) {
        // The drop is taken behind the drag's own handling.
        QTRY_VERIFY(f.gridTexts() != before);
        QCOMPARE(f.watcher.pending(), 1);
    } else {
        QVERIFY(f.watcher.waitUntilDone());
        QTRY_VERIFY(cancel ? f.gridTexts() == before : f.gridTexts() != before);
    }

    if (unsavedWork) {
        QCOMPARE(seen.title, unsavedTitle);
        QCOMPARE(seen.text, replaceText);
        QCOMPARE(seen.buttons, unsavedButtons);
    }
    if (cancel) {
        QCOMPARE(f.gridTexts(), before);
        QVERIFY(f.unsaved->isModified());
        QVERIFY(f.main->isWindowModified());
        QCOMPARE(f.main->statusText(StatusPanel::File), filePanel);
        QCOMPARE(f.files->currentFileName(), mine);
        QCOMPARE(fileBytes(mine), mineBefore);
        QCOMPARE(exchanges.count(), 0);
        QCOMPARE(f.kit.received(), kitHeard);
        return;
    }
    // The command ran, over whatever was in the grid.
    QVERIFY(!f.unsaved->isModified());
    if (way == Way::Read) {
        QCOMPARE(f.gridTexts(), DeviceFixture::gridTextsFor(test::distinctPattern(3)));
        QVERIFY(f.kit.received().endsWith('R'));
        QVERIFY(f.table == inKit);
    } else if (way == Way::Example) {
        QVERIFY(f.main->statusText(StatusPanel::File).startsWith(QStringLiteral("サンプル「")));
    } else {
        QVERIFY(f.table == patternFor(9));
        QCOMPARE(f.main->statusText(StatusPanel::File), other);
    }
    if (save) {
        // Saved before it went on: the user's work, the time cut as the grid leaves it.
        QCOMPARE(fileBytes(fileOpen ? mine : savedAs), eepFileText(work));
    } else {
        QCOMPARE(fileBytes(mine), mineBefore);
    }
}

void TestReplacingWork::failedReadKeepsTheWork_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("bytesFirst"); // 0: none; else wait for so many, then the limit passes
    QTest::addColumn<bool>("limit");     // the reply limit passes on the test's clock
    QTest::addColumn<bool>("edited");
    QTest::newRow("no reply") << QStringList{"--silent-at", "0"} << 0 << true << true;
    QTest::newRow("a short answer") << QStringList{"--silent-at", "100"} << 100 << true << true;
    QTest::newRow("a wrong terminator") << QStringList{"--wrong-terminator"} << 0 << false << true;
    QTest::newRow("a hang-up halfway") << QStringList{"--hangup-at", "100"} << 0 << false << true;
    QTest::newRow("no reply, nothing unsaved: the old pattern is no work")
        << QStringList{"--silent-at", "0"} << 0 << true << false;
}

// A read that fails shows what the table holds, but the user's unsaved work stays unsaved: the
// mark, the close question and the recovery file keep it, and one undo brings it back.
void TestReplacingWork::failedReadKeepsTheWork()
{
    QFETCH(QStringList, faults);
    QFETCH(int, bytesFirst);
    QFETCH(bool, limit);
    QFETCH(bool, edited);
    Fixture f;
    QVERIFY(f.startKit({QStringLiteral("--control")}, 1, test::distinctPattern(3)));
    QVERIFY(f.connectPort());
    QVERIFY(f.kit.setFaults(faults));
    const QString mine = f.writeFile(QStringLiteral("mine.eep"), patternFor(5));
    QCOMPARE(f.files->openFileNamed(mine), FileCommands::OpenOutcome::Read);
    f.unsaved->offerRecoveryAndStart();
    test::HandTimerClock clock;
    if (limit) {
        f.protocol->setClock(&clock);
    }
    if (edited) {
        f.clickCell(5, 1);
        f.typeKeys(QStringLiteral("3"));
        f.clickCell(7, 2);
        f.typeKeys(QStringLiteral("45"));
        f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
    }
    // The work as typed, and as the read leaves it for undo: the time being typed cut first.
    const QStringList typed = f.gridTexts();
    QStringList work = typed;
    if (edited) {
        work[6 * 8 + 1] = QStringLiteral("31");
    }
    const int steps = f.editor->history().stack().count();

    test::SeenBox box;
    f.answerBox(&box);
    QSignalSpy finished(f.commands.get(), &DeviceCommands::commandFinished);
    QSignalSpy progress(f.protocol.get(), &KitProtocol::progress);
    QTest::mouseClick(parts(*f.main).readButton, Qt::LeftButton);
    if (limit) {
        QTRY_VERIFY(f.kit.received().endsWith('R'));
        if (bytesFirst > 0) {
            QTRY_VERIFY(!progress.isEmpty() && progress.last().first().toInt() >= bytesFirst);
        }
        clock.advance(qint64(KitProtocol::dataLimitMs + 1) * 1000000);
    }
    QVERIFY(!finished.isEmpty() || finished.wait(30000));
    QVERIFY(f.watcher.waitUntilDone());
    // Its first line; the next says where it stopped and why.
    QCOMPARE(box.text.section(u'\r', 0, 0), QStringLiteral("データの読出しに失敗しました。"));
    QCOMPARE(f.panel(), QStringLiteral("読出し失敗"));
    // What the table holds after it, the bytes that came included.
    QCOMPARE(f.gridTexts(), DeviceFixture::gridTextsFor(f.tableBytes()));

    if (!edited) {
        // What the grid shows is the pattern in the file: nothing to keep.
        QVERIFY(!f.unsaved->isModified());
        QVERIFY(!f.main->isWindowModified());
        QVERIFY(!QFile::exists(f.recoveryPath));
        return;
    }
    QVERIFY(f.gridTexts() != work);
    QVERIFY(f.unsaved->isModified());
    QVERIFY(f.main->isWindowModified());
    // The recovery file holds the work, not what the read showed.
    QTRY_VERIFY_WITH_TIMEOUT(readRecoveryFile(f.recoveryPath).outcome ==
                                 RecoveryFileRead::Outcome::Found,
                             10000);
    QCOMPARE(textsOf(readRecoveryFile(f.recoveryPath).texts), typed);

    // A close asks, as for any unsaved work.
    test::SeenQuestion seen;
    f.watcher.answerQuestion(QStringLiteral("キャンセル"), &seen);
    QVERIFY(!f.close());
    QCOMPARE(seen.text, closeText);

    // One undo: the work again, still unsaved.
    QCOMPARE(f.editor->history().stack().count(), steps + 1);
    QVERIFY(f.refocus());
    f.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.gridTexts(), work);
    QVERIFY(f.unsaved->isModified());
    QCOMPARE(textsOf(recoveryTexts(f.grid)), work);
}

using Operation = std::function<void(Fixture&)>;

void TestReplacingWork::aDigitAfterABulkOperationLandsInTheUsersCell_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("kit");
    QTest::newRow("読出し") << Operation([](Fixture& f) {
        f.answerBox();
        QVERIFY(f.runCommand([&] { QTest::mouseClick(parts(*f.main).readButton, Qt::LeftButton); }));
    }) << true;
    QTest::newRow("書込み") << Operation([](Fixture& f) {
        f.answerBox();
        QVERIFY(f.runCommand([&] { QTest::mouseClick(parts(*f.main).writeButton, Qt::LeftButton); }));
    }) << true;
    QTest::newRow("Open") << Operation([](Fixture& f) {
        f.answerFileDialog(f.writeFile(QStringLiteral("other.eep"), patternFor(9)));
        f.pressKey(Qt::Key_O, Qt::ControlModifier);
    }) << false;
    QTest::newRow("Save") << Operation([](Fixture& f) {
        f.pressKey(Qt::Key_S, Qt::ControlModifier);
    }) << false;
    QTest::newRow("Save As") << Operation([](Fixture& f) {
        f.answerFileDialog(f.folder.filePath(QStringLiteral("new.eep")));
        QTest::mouseClick(parts(*f.main).saveButton, Qt::LeftButton);
    }) << false;
    QTest::newRow("the recovery file offered back") << Operation([](Fixture& f) {
        GridTexts texts = recoveryTexts(f.grid);
        texts[0] = QStringLiteral("5");
        QVERIFY(saveRecoveryFile(f.recoveryPath, texts).ok());
        f.watcher.answerQuestion(QStringLiteral("復元(&R)"));
        f.unsaved->offerRecoveryAndStart();
    }) << false;
    QTest::newRow("a mode fill") << Operation([](Fixture& f) {
        f.editor->initModeLists();
        QComboBox* list = parts(*f.main).modeLists[2];
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!list->view()->isVisible());
        QVERIFY(f.grid.cellText(30, 5) == QStringLiteral("1"));
    }) << false;
    QTest::newRow("a time fill") << Operation([](Fixture& f) {
        QLineEdit* box = parts(*f.main).timeBoxes[1];
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(f.grid.cellText(30, 4) == QStringLiteral("12"));
    }) << false;
    QTest::newRow("an LED copy") << Operation([](Fixture& f) {
        QTest::mouseClick(parts(*f.main).copyLed1To2Button, Qt::LeftButton);
    }) << false;
    QTest::newRow("the buffer clear") << Operation([](Fixture& f) {
        parts(*f.main).clearBufferAction->trigger();
    }) << false;
    QTest::newRow("an example") << Operation([](Fixture& f) {
        parts(*f.main).exampleActions.front()->trigger();
        QVERIFY(f.main->statusText(StatusPanel::File).startsWith(QStringLiteral("サンプル「")));
    }) << false;
    QTest::newRow("the generator") << Operation([](Fixture& f) {
        f.watcher.onNext([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        parts(*f.main).generateAction->trigger();
    }) << false;
    QTest::newRow("undo and redo of a fill") << Operation([](Fixture& f) {
        QTest::keyClicks(parts(*f.main).timeBoxes[0], QStringLiteral("9"));
        QTest::keyClick(parts(*f.main).timeBoxes[0], Qt::Key_Return);
        QVERIFY(f.refocus());
        f.pressKey(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f.grid.cellText(64, 2) != QStringLiteral("9"));
        f.pressKey(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(f.grid.cellText(64, 2) == QStringLiteral("9"));
    }) << false;
}

// The user clicks a cell halfway down, runs a command that rewrites the grid cell by cell, and
// types a digit: it lands in that cell, as a fresh one, and nothing else moved.
void TestReplacingWork::aDigitAfterABulkOperationLandsInTheUsersCell()
{
    QFETCH(Operation, operation);
    QFETCH(bool, kit);
    Fixture f;
    if (kit) {
        QVERIFY(f.startKit({}, 1, test::distinctPattern(3)));
        QVERIFY(f.connectPort());
    }
    // A file of the user's, so that Save needs no dialog.
    const QString mine = f.writeFile(QStringLiteral("mine.eep"), patternFor(5));
    QCOMPARE(f.files->openFileNamed(mine), FileCommands::OpenOutcome::Read);
    QVERIFY(f.refocus());
    // The cell's own value typed again: the digit clears freshFlag, and nothing is unsaved
    // for a command to ask about.
    f.clickCell(30, 4);
    f.typeKeys(f.grid.cellText(30, 4));
    QVERIFY(!f.grid.freshFlag());
    QVERIFY(!f.unsaved->isModified());

    operation(f);
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.grid.currentRow(), 30);
    QCOMPARE(f.grid.currentColumn(), 4);
    QCOMPARE(f.grid.selection(), GridRange::cell(30, 4));
    QVERIFY(f.grid.freshFlag());
    // The last cell visited was left as any cell is: a 32 there would be 31 now.
    QVERIFY(f.grid.cellText(64, 8) != QStringLiteral("32"));

    QVERIFY(f.refocus());
    const QString last = f.grid.cellText(64, 8);
    f.typeKeys(QStringLiteral("7"));
    QCOMPARE(f.grid.cellText(30, 4), QStringLiteral("7"));
    QCOMPARE(f.grid.cellText(64, 8), last);
    QCOMPARE(f.grid.currentRow(), 30);
}

MIRELO_TEST_MAIN(TestReplacingWork)
#include "test_replacingwork.moc"
