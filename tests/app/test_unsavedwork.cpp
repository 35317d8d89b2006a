/*
 * Checks when edits in the pattern grid count as unsaved work, what closing the window or ending
 * the session then asks, and how the recovery file is written, offered back and removed. Each test
 * builds its own Fixture, changes the grid by typed keys, a kit command or a file, and queues the
 * answers to coming dialogs before the step that raises them, since a modal dialog with no answer
 * waiting would hold the test up. Results are read from UnsavedWork, the window, the undo history
 * and the bytes on disk. Tests that wait for the recovery file call offerRecoveryAndStart first,
 * then type, then poll, because the file appears some time after the edit.
 */
#include "filecommands.h"
#include "unsavedwork.h"
#include "devicefixture.h"
#include "gridhistory.h"
#include "eepcodec.h"
#include "recoveryfile.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::parts;

namespace {

// Compared character for character with what the dialogs show, half-width kana and \r included, so
// a change of wording in the program has to be made here as well.
const QString closeTitle = QStringLiteral("ﾃﾞｰﾀ未保存");
const QString closeText = QStringLiteral("パターンの変更が、ファイルにもマイコンにも保存されていま"
                                         "せん。\r保存してから終了しますか？");
const QString recoveryTitle = QStringLiteral("ﾃﾞｰﾀ復元");
const QString recoveryText =
    QStringLiteral("前回終了時に保存されていなかったパターンがあります。\r復元しますか？");

// A file that is missing or cannot be opened gives the same empty array as an empty file; tests
// for absence use QFile::exists instead.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The QFile closes on return, so the bytes are on their way to disk
// before the program opens the path. The folder must exist already.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads patternByteCount bytes without looking at the array's size, so the caller must pass at
// least that many.
PatternBytes patternOf(const QByteArray& bytes)
{
    PatternBytes pattern{};
    std::copy_n(bytes.cbegin(), patternByteCount, pattern.begin());
    return pattern;
}

// The device fixture with the file commands and the unsaved work wired as start-up wires them,
// the recovery file in a folder of the test's own.
struct Fixture : DeviceFixture
{
    // The folder "data" is not created here: whoever writes the recovery file first has to make
    // it, and one test puts a file in its place to prevent that.
    Fixture()
        : recoveryPath(folder.filePath(QStringLiteral("data/recovery.txt")))
    {
        // Without the [*] placeholder Qt has no place for the modified mark and prints a warning
        // when the flag is set.
        main->setWindowTitle(QStringLiteral("MIRELO (ゆらき) Version 1.1.1[*]"));
        files = std::make_unique<FileCommands>(*main, table, grid, gate, QString());
        // Takes the file commands by reference, so they must be built first.
        unsaved = std::make_unique<UnsavedWork>(*main, grid, *files, *commands, recoveryPath);
    }
    ~Fixture()
    {
        // Undone in reverse order of creation, because the unsaved work was given a reference to
        // the file commands.
        unsaved.reset();
        files.reset();
    }

    // Row and column are the grid's, counted from 1 for the pattern: row 5, column 1 is the mode
    // of step index 4, LED index 0, and column 2 is that LED's time. The cell is not left
    // afterwards; a test that needs the edit finished moves the current cell itself.
    void type(int row, int col, const char* keys)
    {
        grid.setCurrentCell(row, col);
        grid.click();
        for (const char* k = keys; *k; ++k) {
            grid.keyPress(*k);
        }
    }

    // Closes the window as its close box does; whether it closed for good.
    bool close()
    {
        // Connected before close() so that a signal sent during the call is counted. A close that
        // is refused or put off sends none.
        QSignalSpy closing(main.get(), &MainWindow::closing);
        main->close();
        watcher.waitUntilDone();
        return !closing.isEmpty();
    }

    // The order of these members matters: recoveryPath is built from folder, and folder is
    // destroyed after everything below it, so its files stay on disk until the last user is gone.
    QTemporaryDir folder;
    QString recoveryPath;
    std::unique_ptr<FileCommands> files;
    std::unique_ptr<UnsavedWork> unsaved;
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not run by itself but fills
// the rows for the slot of the same name, which runs once per row.
class TestUnsavedWork : public QObject
{
    Q_OBJECT
private slots:
    void theCaptionMarksUnsavedWork();
    void whatMakesItSaved();
    void aTime32ReadOrOpenedIsNoWork();
    void nothingUnsavedClosesAtOnce();
    void theCloseQuestion_data();
    void theCloseQuestion();
    void aCloseDuringAnExchangeAsksAfterIt();
    void aCleanExitRemovesTheRecoveryFile();
    void theRecoveryWarningGoesWhenTheFileIsWrittenAgain();
    void theSessionsEnd_data();
    void theSessionsEnd();
    void recovery_data();
    void recovery();
    void aDamagedRecoveryFileIsSetAsideWithALine();
};

void TestUnsavedWork::theCaptionMarksUnsavedWork()
{
    Fixture f;
    QVERIFY(!f.main->isWindowModified());
    f.type(5, 1, "3");
    QVERIFY(f.main->isWindowModified());
    // The caption's own text stays; Qt draws the mark in its place.
    QCOMPARE(f.main->windowTitle(), QStringLiteral("MIRELO (ゆらき) Version 1.1.1[*]"));
    // Leaves the edited cell before the undo. The grid is then back at its first pattern, and the
    // flag has to clear: it cannot merely remember that something was typed.
    f.grid.setCurrentCell(6, 1);
    f.editor->history().undo();
    QVERIFY(!f.main->isWindowModified());
}

// Opened, saved, read and written: each makes the grid's pattern safe; a restore of the kit's
// default keeps what only a file holds.
void TestUnsavedWork::whatMakesItSaved()
{
    Fixture f;
    // The kit holds pattern 3 and the file pattern 5, so a read and an Open leave different grids
    // and neither can pass for the other.
    QVERIFY(f.startKit({}, 1, test::distinctPattern(3)));
    QVERIFY(f.connectPort());
    const QString path = f.folder.filePath(QStringLiteral("p.eep"));
    QVERIFY(writeBytes(path, eepFileText(patternOf(test::distinctPattern(5)))));

    // Read, once the user said the edit may go.
    f.type(5, 1, "3");
    QVERIFY(f.unsaved->isModified());
    // Two dialogs are prepared for: the question about the unsaved edit, and the box that a read
    // shows even with nothing unsaved.
    f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).readButton->click(); }));
    QVERIFY(!f.unsaved->isModified());

    // Written, then the kit's default restored: the pattern was only in the kit.
    f.type(5, 1, "4");
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).writeButton->click(); }));
    QVERIFY(!f.unsaved->isModified());
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).restoreDefaultAction->trigger(); }));
    // Turns true although no cell changed: the restore overwrote the one copy that made the grid's
    // pattern count as saved.
    QVERIFY(f.unsaved->isModified());

    // Opened, then written and restored: still in its file.
    f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
    QCOMPARE(f.files->openFileNamed(path), FileCommands::OpenOutcome::Read);
    QVERIFY(f.watcher.waitUntilDone());
    QVERIFY(!f.unsaved->isModified());
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).writeButton->click(); }));
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).restoreDefaultAction->trigger(); }));
    QVERIFY(!f.unsaved->isModified());

    // Saved.
    f.type(7, 2, "20");
    QVERIFY(f.unsaved->isModified());
    // The Open above made p.eep the current file, so this save brings up no file dialog to answer.
    parts(*f.main).saveAction->trigger();
    QVERIFY(!f.unsaved->isModified());
    QVERIFY(f.watcher.waitUntilDone());
}

// The grid cuts a kit's or a file's time 32 (stored time 0) to 31: that is the grid's own rule,
// not the user's work, so nothing counts as unsaved after such a read or Open.
void TestUnsavedWork::aTime32ReadOrOpenedIsNoWork()
{
    Fixture f;
    PatternBytes withTime32 = filledPattern(patternByte(4, 20));
    // Step index 2, LED index 1 appears in grid row 3, column 4: two columns per LED, so its time
    // is in column 2 * 1 + 2.
    withTime32[patternIndex(2, 1)] = patternByte(3, 32);
    withTime32[patternIndex(63, 3)] = patternByte(1, 32);
    // A copy taken now; the change made to withTime32 further down does not reach what the kit
    // holds.
    const QByteArray kitBytes(reinterpret_cast<const char*>(withTime32.data()), patternByteCount);
    QVERIFY(f.startKit({}, 1, kitBytes));
    QVERIFY(f.connectPort());
    f.answerBox();
    QVERIFY(f.runCommand([&] { parts(*f.main).readButton->click(); }));
    QCOMPARE(f.grid.cellText(3, 4), QStringLiteral("31"));
    QVERIFY(!f.unsaved->isModified());

    const QString path = f.folder.filePath(QStringLiteral("t32.eep"));
    // The kit's pattern had time 20 in this place, so the 31 expected in row 11, column 2 can only
    // come from the file.
    withTime32[patternIndex(10, 0)] = patternByte(2, 32);
    QVERIFY(writeBytes(path, eepFileText(withTime32)));
    QCOMPARE(f.files->openFileNamed(path), FileCommands::OpenOutcome::Read);
    QCOMPARE(f.grid.cellText(11, 2), QStringLiteral("31"));
    QVERIFY(!f.unsaved->isModified());
}

void TestUnsavedWork::nothingUnsavedClosesAtOnce()
{
    Fixture f;
    QVERIFY(f.close());
    // Dialogs are recorded in two lists, and both must be empty for the close to count as silent.
    QVERIFY(f.watcher.seen.isEmpty());
    QVERIFY(f.boxes.isEmpty());
}

void TestUnsavedWork::theCloseQuestion_data()
{
    // An empty button stands for Escape. The situation decides how the file is prepared and what
    // follows the answer; closes is true only in rows where the work was saved or given up by
    // choice.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("savedToFile");
    QTest::newRow("保存しない: ends at once") << "保存しない(&N)" << "" << true << false;
    QTest::newRow("キャンセル: stays") << "キャンセル" << "" << false << false;
    QTest::newRow("Escape: stays") << "" << "" << false << false;
    QTest::newRow("保存, a file open: Save, then ends") << "保存(&S)" << "open" << true << true;
    QTest::newRow("保存, no file open: Save As, then ends")
        << "保存(&S)" << "save as" << true << true;
    QTest::newRow("保存, Save As cancelled: stays") << "保存(&S)" << "cancel" << false << false;
    QTest::newRow("保存, the save fails: stays") << "保存(&S)" << "fails" << false << false;
}

void TestUnsavedWork::theCloseQuestion()
{
    QFETCH(QString, button);
    QFETCH(QString, situation);
    QFETCH(bool, closes);
    QFETCH(bool, savedToFile);
    Fixture f;
    const QString path = f.folder.filePath(QStringLiteral("p.eep"));
    // Both situations begin with an opened file, so 保存 goes straight to it. In the others no file
    // is open and 保存 leads to the Save As dialog.
    if (situation == QLatin1String("open") || situation == QLatin1String("fails")) {
        QVERIFY(writeBytes(path, eepFileText(filledPattern(clearedPatternByte))));
        QCOMPARE(f.files->openFileNamed(path), FileCommands::OpenOutcome::Read);
    }
    if (situation == QLatin1String("fails")) {
        // The file's place taken by a folder: the save is refused.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    }
    f.type(5, 1, "3");

    test::SeenQuestion seen;
    f.watcher.answerQuestion(button, &seen);
    if (situation == QLatin1String("save as") || situation == QLatin1String("cancel")) {
        // Queued behind the answer to the question, in the order the dialogs appear. The captures
        // are references, which is sound because the callback runs inside f.close(), while these
        // locals are still alive.
        f.watcher.onNext([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            if (situation == QLatin1String("cancel")) {
                dialog->reject();
                return;
            }
            // fileNameEdit is the object name of the line edit in Qt's own file dialog; a native
            // platform dialog would have no such child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            // QFileDialog makes accept() protected while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    if (situation == QLatin1String("fails")) {
        f.answerBox(); // the failed save's own box
    }
    QCOMPARE(f.close(), closes);
    QCOMPARE(seen.title, closeTitle);
    QCOMPARE(seen.text, closeText);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.buttons, (QStringList{"保存(&S)", "保存しない(&N)", "キャンセル"}));
    QCOMPARE(f.main->isVisible(), !closes);
    // Nothing left in the queue means that each expected dialog did appear; an unused answer would
    // otherwise go unnoticed.
    QCOMPARE(f.watcher.pending(), 0);
    if (savedToFile) {
        PatternBytes expected = filledPattern(clearedPatternByte);
        // Grid row 5, column 1 is step index 4, LED index 0: the typed 3 is the mode, and the time
        // stays 1.
        expected[std::size_t(patternIndex(4, 0))] = patternByte(3, 1);
        QCOMPARE(fileBytes(path), eepFileText(expected));
    }
    // Kept open: the work is still unsaved, and the next close asks again.
    if (!closes) {
        QVERIFY(f.unsaved->isModified());
        f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
        QVERIFY(f.close());
    }
}

void TestUnsavedWork::aCloseDuringAnExchangeAsksAfterIt()
{
    Fixture f;
    f.type(5, 1, "3");
    // Takes the gate as a running exchange would; while it is held, the close below must neither
    // ask nor end the program.
    BusyGate::Hold exchange = f.gate.tryHold();
    QVERIFY(exchange);
    QSignalSpy closing(f.main.get(), &MainWindow::closing);
    f.main->close();
    QVERIFY(f.main->isVisible());
    QCOMPARE(closing.count(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // Once the exchange is over, the put-off close asks.
    test::SeenQuestion seen;
    // Queued before the release, since letting go of the gate is what brings the question up.
    f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"), &seen);
    exchange.release();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(seen.title, closeTitle);
    QCOMPARE(closing.count(), 1);
}

void TestUnsavedWork::aCleanExitRemovesTheRecoveryFile()
{
    Fixture f;
    f.unsaved->offerRecoveryAndStart();
    f.type(5, 1, "3");
    // The file is written some time after the edit, so the test polls for up to 10 s instead of
    // looking once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.recoveryPath), 10000);
    f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
    QVERIFY(f.close());
    QVERIFY(!QFile::exists(f.recoveryPath));
}

// The warning that the recovery file cannot be written stays only while that is true.
void TestUnsavedWork::theRecoveryWarningGoesWhenTheFileIsWrittenAgain()
{
    Fixture f;
    // The folder's place is taken by a file: nothing can be made below it.
    const QString blocker = QFileInfo(f.recoveryPath).absolutePath();
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    f.unsaved->offerRecoveryAndStart();
    // A message that stands before the warning does: it must come back once the warning is
    // withdrawn.
    f.main->setStatusText(StatusPanel::Message, QStringLiteral("書込み完了"));
    f.type(5, 1, "3");
    QTRY_VERIFY_WITH_TIMEOUT(f.main->statusText(StatusPanel::Message)
                                 .startsWith(QStringLiteral("復元用ファイルを保存できません（")),
                             10000);
    QVERIFY(QFile::remove(blocker));
    // A second edit gives the writer something new to write now that the folder can be made.
    f.type(6, 1, "3");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.recoveryPath), 10000);
    QCOMPARE(f.main->statusText(StatusPanel::Message), QStringLiteral("書込み完了"));
    f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
    QVERIFY(f.close());
}

void TestUnsavedWork::theSessionsEnd_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("sessionEnds");
    QTest::addColumn<bool>("recoveryKept");
    // The file is dropped only in the row where the user gave the work up; a cancelled end keeps
    // it, because the work is still unsaved.
    QTest::newRow("no question allowed: kept for the next start") << false << "" << true << true;
    QTest::newRow("asked, 保存しない: ends, nothing to offer back")
        << true << "保存しない(&N)" << true << false;
    QTest::newRow("asked, キャンセル: the session stays") << true << "キャンセル" << false << true;
}

void TestUnsavedWork::theSessionsEnd()
{
    QFETCH(bool, mayAsk);
    QFETCH(QString, button);
    QFETCH(bool, sessionEnds);
    QFETCH(bool, recoveryKept);
    Fixture f;
    f.unsaved->offerRecoveryAndStart();
    f.type(5, 1, "3");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.recoveryPath), 10000);
    // A change the writer has not written yet: the session's end does not wait for it.
    f.type(6, 1, "4");
    test::SeenQuestion seen;
    if (mayAsk) {
        f.watcher.answerQuestion(button, &seen);
    }
    QCOMPARE(f.unsaved->endOfSession(mayAsk), sessionEnds);
    QVERIFY(f.watcher.waitUntilDone());
    // seen stays empty when no question came up, so this also proves that endOfSession(false) did
    // not ask.
    QCOMPARE(seen.title, mayAsk ? closeTitle : QString());
    QCOMPARE(QFile::exists(f.recoveryPath), recoveryKept);
    if (!mayAsk) {
        // The file must hold the edit in row 6 too, which shows that endOfSession brought it up to
        // date itself.
        QVERIFY(decodeRecoveryText(fileBytes(f.recoveryPath)) == recoveryTexts(f.grid));
        // A close after it (the session's own end of the program) keeps the file.
        f.watcher.answerQuestion(QStringLiteral("保存しない(&N)"));
        f.unsaved->recoveryWriter().finish(true);
        QVERIFY(QFile::exists(f.recoveryPath));
    }
}

void TestUnsavedWork::recovery_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("restored");
    QTest::newRow("復元") << "復元(&R)" << true;
    QTest::newRow("破棄") << "破棄(&D)" << false;
    QTest::newRow("closed without a choice: restored, nothing lost") << "" << true;
}

void TestUnsavedWork::recovery()
{
    QFETCH(QString, button);
    QFETCH(bool, restored);
    Fixture f;
    // As start-up leaves it: the cleared grid is no step of the user's.
    f.editor->history().clear();
    // One text per cell, row by row with eight to a row: index 0 is the first mode, index 1 the
    // first time, and 511 = 64 * 8 - 1 the last time of step 64.
    GridTexts texts = recoveryTexts(f.grid);
    texts[0] = QStringLiteral("5");
    texts[1] = QStringLiteral("045"); // as it was typed, not yet cut
    texts[511] = QStringLiteral("20");
    // Written before offerRecoveryAndStart, as an earlier run would have left it.
    QVERIFY(saveRecoveryFile(f.recoveryPath, texts).ok());
    const GridTexts before = recoveryTexts(f.grid);

    test::SeenQuestion seen;
    f.watcher.answerQuestion(button, &seen);
    f.unsaved->offerRecoveryAndStart();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(seen.title, recoveryTitle);
    QCOMPARE(seen.text, recoveryText);
    QCOMPARE(seen.buttons, (QStringList{"復元(&R)", "破棄(&D)"}));

    if (!restored) {
        QVERIFY(recoveryTexts(f.grid) == before);
        QVERIFY(!QFile::exists(f.recoveryPath));
        QVERIFY(!f.unsaved->isModified());
        // Discarding leaves no step behind, so the user cannot undo into a pattern that was turned
        // down.
        QVERIFY(!f.editor->history().canUndo());
        return;
    }
    GridTexts expected = texts;
    // "045" is read as 45, above the grid's largest time, and so becomes 31.
    expected[1] = QStringLiteral("31"); // written as the grid's leave rule leaves it
    QVERIFY(recoveryTexts(f.grid) == expected);
    QCOMPARE(f.panel(), QStringLiteral("前回のパターンを復元しました。"));
    // Unsaved, one step to undo, and kept in the recovery file.
    QVERIFY(f.unsaved->isModified());
    QVERIFY(f.main->isWindowModified());
    // Three cells differ, yet the restore is a single step, so one undo takes all of it back.
    QCOMPARE(f.editor->history().stack().count(), 1);
    QVERIFY(QFile::exists(f.recoveryPath));
    f.editor->history().undo();
    QVERIFY(recoveryTexts(f.grid) == before);
    QVERIFY(!f.unsaved->isModified());
}

void TestUnsavedWork::aDamagedRecoveryFileIsSetAsideWithALine()
{
    Fixture f;
    // writeBytes makes no folders, so the test has to.
    QVERIFY(QDir().mkpath(QFileInfo(f.recoveryPath).absolutePath()));
    QVERIFY(writeBytes(f.recoveryPath, "Mirelo recovery 1\n0\t1\n"));
    f.unsaved->offerRecoveryAndStart();
    // The damage is reported in the panel alone: no question and no box may hold up the start.
    QVERIFY(f.watcher.seen.isEmpty());
    QVERIFY(f.boxes.isEmpty());
    const QStringList aside = QDir(QFileInfo(f.recoveryPath).absolutePath())
                                  .entryList({QStringLiteral("recovery-damaged-*")});
    QCOMPARE(aside.size(), 1);
    const QString moved =
        QDir::toNativeSeparators(QFileInfo(f.recoveryPath).absolutePath() + '/' + aside.first());
    QCOMPARE(f.panel(), QStringLiteral("復元用ファイルが壊れていたため、%1 に移しました。").arg(moved));
    // The damaged file is moved with its bytes unchanged, so its content can still be looked at.
    QCOMPARE(fileBytes(moved), QByteArray("Mirelo recovery 1\n0\t1\n"));
    QVERIFY(!f.unsaved->isModified());
}

MIRELO_TEST_MAIN(TestUnsavedWork)
#include "test_unsavedwork.moc"
