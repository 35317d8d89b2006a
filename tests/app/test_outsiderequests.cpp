/*
 * Checks that a file named from outside the window, by a drop, at start or by a second start, ends
 * up in the grid as Open would put it there, and that it waits while it cannot be opened. Each
 * test builds a Fixture, sends real drag and drop events or a hand-over through a local socket,
 * and compares the grid's texts with those of a pattern made from a seed. A request waits until
 * startTaking() has been called, the BusyGate is free and no modal box is up. Several checks
 * depend on the event loop having run, because a drop is acted on after its event has returned.
 */
#include "editorcommands.h"
#include "filecommands.h"
#include "mainwindow.h"
#include "outsiderequests.h"
#include "busygate.h"
#include "handover.h"
#include "handoversender.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "eepcodec.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace mirelo;
using mirelo::test::parts;

namespace {

// The seed shifts both the mode and the time, so the patterns of the seeds used here differ and a
// grid showing one cannot pass for another. Modes stay within 0 to 7 and times within 1 to 31.
PatternBytes patternFor(int seed)
{
    PatternBytes pattern{};
    for (int i = 0; i < patternByteCount; ++i) {
        // With seed 3, byte 0 gets mode 3 and time 4, and byte 1 gets mode 4 and time 1 + 10 % 31
        // = 11.
        pattern[std::size_t(i)] = patternByte((i + seed) % 8, 1 + (i * 7 + seed) % 31);
    }
    return pattern;
}

// False if the file cannot be opened or takes fewer bytes than given; the QFile closes as it goes
// out of scope, so the file can be read straight afterwards.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The main window with the file commands and the outside requests wired as start-up wires them,
// a hand-over server on a socket of the test's own.
struct Fixture
{
    Fixture()
    {
        clearPatternTable(table);
        tableToGrid(table, grid);
        // Cleared after the grid is filled, so that the steps counted later come from the requests
        // alone.
        editor.history().clear();
        main.show();
        // The socket lies in the fixture's own temporary folder, so two fixtures alive at once do
        // not share a name.
        server.listen(dir.filePath(QStringLiteral("mirelo.socket")));
    }

    // The name comes from the seed, so seeds 7 and 8 give p7.eep and p8.eep side by side, while
    // the same seed again overwrites its file.
    QString file(int seed)
    {
        const QString path = dir.filePath(QStringLiteral("p%1.eep").arg(seed));
        writeBytes(path, eepFileText(patternFor(seed)));
        return path;
    }

    bool gridShows(const PatternBytes& pattern) const
    {
        // The pattern goes through tableToGrid into a scratch grid, so both sides are compared as
        // cell texts; rows and columns count from 1.
        GridModel expected;
        tableToGrid(pattern, expected);
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                if (grid.cellText(row, col) != expected.cellText(row, col)) {
                    return false;
                }
            }
        }
        return true;
    }

    // A second start's request, as sendHandOver sends it, and the event loop until it came.
    bool handOver(const QString& fileName)
    {
        // Set up before sending, since the request may arrive while the sender is still at work;
        // wait() sees only later signals, hence the look at isEmpty() first.
        QSignalSpy received(&server, &HandOverServer::requestReceived);
        return test::handOverFromAnotherThread(server.serverName(), HandOverRequest{fileName})
                   .taken() &&
               (!received.isEmpty() || received.wait(10000));
    }

    // The order of the members matters: later ones take references to earlier ones, and
    // destruction runs backwards, so the folder outlives the server whose socket is in it.
    QTemporaryDir dir;
    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    FileCommands files{main, table, grid, gate, QString()};
    HandOverServer server;
    OutsideRequests outside{main, files, gate, server};
    test::ModalWatcher watcher;
};

// A drag as the desktop sends it over the window; whether the window takes it.
bool dragEnters(MainWindow& main, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent returns once the window has handled the event, so its answer can be read at once.
    QApplication::sendEvent(&main, &enter);
    return enter.isAccepted();
}

} // namespace

// Qt Test runs a test once for each row of the _data slot of the same name; the test bodies make
// their own Fixture, so no state carries over between rows.
class TestOutsideRequests : public QObject
{
    Q_OBJECT
private slots:
    void dragsTheWindowTakes_data();
    void dragsTheWindowTakes();
    void aDroppedFileOpensAsOpenWould();
    void aDropWhoseDataIsGoneOpensTheFileOfTheDrag_data();
    void aDropWhoseDataIsGoneOpensTheFileOfTheDrag();
    void theCommandLinesFileWaitsForTheStartUp();
    void aSecondStartsFileOpens();
    void requestsWaitUntilTheProgramIsFree_data();
    void requestsWaitUntilTheProgramIsFree();
    void theLatestRequestWins();
};

void TestOutsideRequests::dragsTheWindowTakes_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("taken");
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/p.eep"));
    QTest::newRow("one local file") << QList<QUrl>{file} << false << true;
    QTest::newRow("one local file, an exchange running") << QList<QUrl>{file} << true << false;
    QTest::newRow("two files")
        << QList<QUrl>{file, QUrl::fromLocalFile(QStringLiteral("/tmp/q.eep"))} << false << false;
    QTest::newRow("a web address")
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/p.eep"))} << false << false;
    // An empty list makes the test send the path as plain text instead of as a URL.
    QTest::newRow("text, no file") << QList<QUrl>{} << false << false;
}

void TestOutsideRequests::dragsTheWindowTakes()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, busy);
    QFETCH(bool, taken);
    Fixture f;
    QMimeData data;
    if (urls.isEmpty()) {
        data.setText(QStringLiteral("/tmp/p.eep"));
    } else {
        data.setUrls(urls);
    }
    // Declared outside the if so that the gate stays held through the drop below, and after the
    // fixture so that it is released before the gate goes.
    BusyGate::Hold hold;
    if (busy) {
        hold = f.gate.tryHold();
    }
    QCOMPARE(dragEnters(f.main, data), taken);

    // And a drop of it, had it come anyway, opens nothing.
    if (!taken) {
        QSignalSpy dropped(&f.main, &MainWindow::fileDropped);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.main, &drop);
        // An accepted drop is announced from the event loop, so without this turn a count of 0
        // would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(dropped.count(), 0);
    }
}

void TestOutsideRequests::aDroppedFileOpensAsOpenWould()
{
    Fixture f;
    const QString path = f.file(3);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(dragEnters(f.main, data));
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.main, &drop);
    QVERIFY(drop.isAccepted());
    // Opened after the drop has returned to the dragging program.
    QVERIFY(!f.gridShows(patternFor(3)));
    QTRY_VERIFY_WITH_TIMEOUT(f.gridShows(patternFor(3)), 10000);
    QCOMPARE(f.files.openFileName(), path);
    QCOMPARE(f.main.statusText(StatusPanel::File), path);
    // One step to undo, as every Open.
    QVERIFY(f.editor.history().canUndo());
}

void TestOutsideRequests::aDropWhoseDataIsGoneOpensTheFileOfTheDrag_data()
{
    QTest::addColumn<bool>("leftFirst");
    QTest::newRow("the drag still over the window: its file opens") << false;
    QTest::newRow("the drag left the window: nothing") << true;
}

// On X11 the dragging program may have let go of its data by the time the drop asks for it
// again; the file it carried as it came in is the one dropped.
void TestOutsideRequests::aDropWhoseDataIsGoneOpensTheFileOfTheDrag()
{
    QFETCH(bool, leftFirst);
    Fixture f;
    const QString path = f.file(9);
    QMimeData carried;
    carried.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(dragEnters(f.main, carried));
    if (leftFirst) {
        // Leaving must make the window forget the file it remembered from the drag's entry.
        QDragLeaveEvent leave;
        QApplication::sendEvent(&f.main, &leave);
    }
    // Empty data stands for what the dragging program has already let go of.
    QMimeData gone;
    QSignalSpy dropped(&f.main, &MainWindow::fileDropped);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &gone, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.main, &drop);
    QCOMPARE(drop.isAccepted(), !leftFirst);
    if (leftFirst) {
        QCoreApplication::processEvents();
        QCOMPARE(dropped.count(), 0);
        return;
    }
    // The grid is checked without a further wait, so the file must be open by the time wait()
    // returns.
    QVERIFY(dropped.wait(10000));
    QCOMPARE(dropped.first().first().toString(), path);
    QVERIFY(f.gridShows(patternFor(9)));
}

void TestOutsideRequests::theCommandLinesFileWaitsForTheStartUp()
{
    Fixture f;
    const QString path = f.file(4);
    f.outside.openAtStart(path);
    // Gives an opening that came too early the chance to show itself before the checks.
    QCoreApplication::processEvents();
    QVERIFY(f.outside.isWaiting());
    QVERIFY(!f.gridShows(patternFor(4)));
    // Opens the waiting file before it returns; the next check does not run the event loop.
    f.outside.startTaking();
    QVERIFY(f.gridShows(patternFor(4)));
    QCOMPARE(f.files.openFileName(), path);

    // A name that is not there: Open's own answer, nothing more.
    Fixture g;
    g.outside.openAtStart(g.dir.filePath(QStringLiteral("missing.eep")));
    g.outside.startTaking();
    QCOMPARE(g.main.statusText(StatusPanel::File), QStringLiteral("EEP file Not found"));
    QVERIFY(g.watcher.seen.isEmpty());
}

void TestOutsideRequests::aSecondStartsFileOpens()
{
    Fixture f;
    f.outside.startTaking();
    const QString path = f.file(5);
    QVERIFY(f.handOver(path));
    QVERIFY(f.gridShows(patternFor(5)));
    QCOMPARE(f.main.statusText(StatusPanel::File), path);
    QVERIFY(f.main.isActiveWindow() || QTest::qWaitForWindowActive(&f.main));

    // The front alone changes nothing.
    QVERIFY(f.handOver(QString()));
    QVERIFY(f.gridShows(patternFor(5)));
    QVERIFY(!f.outside.isWaiting());
}

void TestOutsideRequests::requestsWaitUntilTheProgramIsFree_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("an exchange running") << "exchange";
    QTest::newRow("a modal box up") << "box";
    QTest::newRow("start-up not done (the port dialog)") << "start-up";
}

void TestOutsideRequests::requestsWaitUntilTheProgramIsFree()
{
    QFETCH(QString, what);
    Fixture f;
    // In the start-up row the missing startTaking() is the one thing in the way; the other rows
    // call it first so that only their own obstacle remains.
    if (what != QLatin1String("start-up")) {
        f.outside.startTaking();
    }
    BusyGate::Hold hold;
    std::unique_ptr<QDialog> box;
    if (what == QLatin1String("exchange")) {
        hold = f.gate.tryHold();
    } else if (what == QLatin1String("box")) {
        box = std::make_unique<QDialog>(&f.main);
        box->setModal(true);
        box->show();
        // The request must not be sent before Qt counts the box as the active modal widget, or
        // nothing would hold it back.
        QTRY_VERIFY(QApplication::activeModalWidget() == box.get());
    }
    const QString path = f.file(6);
    QVERIFY(f.handOver(path));
    // handOver() shows only that the request arrived; this shows that it was kept rather than
    // dropped.
    QVERIFY(f.outside.isWaiting());
    QVERIFY(!f.gridShows(patternFor(6)));

    if (what == QLatin1String("exchange")) {
        hold.release();
    } else if (what == QLatin1String("box")) {
        box->close();
    } else {
        f.outside.startTaking();
    }
    // After the obstacle is gone the opening may need some turns of the event loop, so the grid is
    // polled.
    QTRY_VERIFY_WITH_TIMEOUT(f.gridShows(patternFor(6)), 10000);
    QVERIFY(!f.outside.isWaiting());
}

void TestOutsideRequests::theLatestRequestWins()
{
    Fixture f;
    f.outside.startTaking();
    // Held across the three requests so that they meet while none can be opened.
    BusyGate::Hold hold = f.gate.tryHold();
    QVERIFY(f.handOver(f.file(7)));
    QVERIFY(f.handOver(f.file(8)));
    // The front alone does not put aside a file waiting to open.
    QVERIFY(f.handOver(QString()));
    hold.release();
    QTRY_VERIFY_WITH_TIMEOUT(!f.outside.isWaiting(), 10000);
    QVERIFY(f.gridShows(patternFor(8)));
    // One Open, one step.
    QCOMPARE(f.editor.history().stack().count(), 1);
}

MIRELO_TEST_MAIN(TestOutsideRequests)
#include "test_outsiderequests.moc"
