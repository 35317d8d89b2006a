// The window that writes every kit, through its own controls: virtual kits (one of them the
// main window's own connection, one that fails its verify), a device that is no kit, kits
// plugged in and pulled out while automatic writing is on, and the record saved as CSV.

#include "devicefixture.h"
#include "gridpattern.h"
#include "kitbatchwindow.h"
#include "testmain.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::KitSim;

namespace {

// A pattern the grid shows and gives back unchanged, different for each `seed`.
PatternBytes gridPattern(int seed)
{
    // The mode takes the top three bits and the time the low five. Modes stay within 0 to 5 and
    // stored times within 1 to 31, so neither spills into the other. For seed 1, byte 0 has mode 1
    // and time 2, which gives 1 << 5 | 2 = 34.
    PatternBytes pattern{};
    for (int i = 0; i < patternByteCount; ++i) {
        const int mode = (i + seed) % 6;
        const int stored = 1 + (i * 5 + seed) % 31;
        pattern[static_cast<std::size_t>(i)] = static_cast<quint8>(mode << 5 | stored);
    }
    return pattern;
}

// Makes a copy in the type that eeprom() is compared with.
QByteArray bytesOf(const PatternBytes& pattern)
{
    return QByteArray(reinterpret_cast<const char*>(pattern.data()), patternByteCount);
}

// Sets the devices to search, joined by commas. The variable belongs to the process and outlives
// the test, so each test has to set its own list before it opens the window.
void nameDevices(const QStringList& devices)
{
    qputenv("MIRELO_PROBE_DEVICES", devices.join(u',').toLocal8Bit());
}

// Adds the batch window to the device fixture, which supplies the main window, grid, port and gate
// it works with. The window is made by a separate call so that a test can fill the grid and name
// the devices first.
struct BatchFixture : DeviceFixture
{
    std::unique_ptr<KitBatchWindow> window;

    void makeWindow()
    {
        window = std::make_unique<KitBatchWindow>(main.get(), grid, &com, &gate,
                                                  [] { return QStringLiteral("class.eep"); });
    }
    // The window goes first, while the base's objects it was given are still alive.
    ~BatchFixture() { window.reset(); }

    QTableWidget* table() const { return window->table(); }
    // Compares only the start of the text, because the cell may carry a note after the path, such
    // as the one marking the editor's connection or a kit that is unplugged. Gives -1 if no row
    // matches.
    int rowOf(const QString& device) const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->item(row, KitBatchWindow::DeviceColumn)->text().startsWith(device)) {
                return row;
            }
        }
        return -1;
    }
    // An empty text for a device not listed lets the waiting checks poll before its row has
    // appeared. The row is looked up on each call, as the table grows while kits are found.
    QString stateOf(const QString& device) const
    {
        const int row = rowOf(device);
        return row < 0 ? QString() : table()->item(row, KitBatchWindow::StateColumn)->text();
    }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString label(const char* name) const
    {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
};

// Gives null, with the reason printed, if the kit does not start, so callers have to check it. The
// caller owns the kit and must keep it for as long as the test talks to it.
std::unique_ptr<KitSim> startKit(const QStringList& options = {})
{
    auto kit = std::make_unique<KitSim>();
    if (!kit->start(options)) {
        qWarning("%s", qPrintable(kit->errorString()));
        return nullptr;
    }
    return kit;
}

} // namespace

class TestKitBatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void writesEveryKitTheEditorsToo();
    void rewritesTheKitThatFailedAndSavesTheRecord();
    void writesKitsAsTheyArePluggedIn();
};

void TestKitBatchWindow::writesEveryKitTheEditorsToo()
{
    BatchFixture f;
    QVERIFY(f.startKit());
    QVERIFY(f.connectPort(1));
    auto other = startKit({QStringLiteral("--firmware"), QStringLiteral("KIT-FW v2.03")});
    auto silent = startKit({QStringLiteral("--silent")});
    QVERIFY(other && silent);
    // Three devices are named but only two rows are expected: the silent one does not answer as a
    // kit and is counted in a label of its own.
    nameDevices({f.kit.devicePath(), other->devicePath(), silent->devicePath()});

    const PatternBytes first = gridPattern(1);
    const PatternBytes second = gridPattern(2);
    tableToGrid(first, f.grid);
    // Shows that the pattern survives the way into the grid and back, so a later difference in a
    // kit's memory comes from the writing.
    QCOMPARE(patternFromGridTexts(f.grid), first);
    f.makeWindow();
    f.window->open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("キット一括書込み"));
    QCOMPARE(f.table()->accessibleName(), QStringLiteral("キット"));
    QVERIFY(f.label("sourceLabel").contains(QStringLiteral("class.eep")));
    QTRY_COMPARE_WITH_TIMEOUT(f.table()->rowCount(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.label("nonKitLabel"), QStringLiteral("キットでない機器 1 台"), 10000);
    QTRY_VERIFY(!f.window->findChild<QLabel*>(QStringLiteral("searchingLabel"))->isVisible());
    const int editorsRow = f.rowOf(f.kit.devicePath());
    QVERIFY(editorsRow >= 0);
    QVERIFY(f.table()->item(editorsRow, KitBatchWindow::DeviceColumn)
                ->text()
                .endsWith(QStringLiteral("（エディタの接続）")));
    QCOMPARE(f.table()->item(editorsRow, KitBatchWindow::PortColumn)->text(), QStringLiteral("COM1"));
    QCOMPARE(f.table()->item(f.rowOf(other->devicePath()), KitBatchWindow::FirmwareColumn)->text(),
             QStringLiteral("KIT-FW v2.03"));
    QCOMPARE(f.stateOf(other->devicePath()), QStringLiteral("待機"));

    // Edits after the opening reach the kits only once the pattern is taken again.
    tableToGrid(second, f.grid);
    const test::MainWindowParts parts(*f.main);
    // Set up before the click so that it catches both changes, to busy and back. The 2 expected
    // below means that the gate is held once for the whole batch, not once for each kit.
    QSignalSpy busy(&f.gate, &BusyGate::busyChanged);
    f.click("startButton");
    // Checked without waiting: the gate has to be taken within the click itself, so that the main
    // window cannot start an exchange in between.
    QVERIFY(f.gate.isBusy());
    QVERIFY(!parts.readButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(f.label("summaryLabel").startsWith(QStringLiteral("2 台完了、0 台失敗（")),
                             10000);
    QVERIFY(!f.gate.isBusy());
    QVERIFY(parts.readButton->isEnabled());
    QCOMPARE(busy.size(), 2);
    QCOMPARE(f.stateOf(f.kit.devicePath()), QStringLiteral("完了"));
    QCOMPARE(f.stateOf(other->devicePath()), QStringLiteral("完了"));
    QCOMPARE(f.kit.eeprom(), bytesOf(first));
    QCOMPARE(other->eeprom(), bytesOf(first));
    // The editor's own kit is written too, and its connection must still be open afterwards.
    QVERIFY(f.com.isOpen());
    QVERIFY(!f.table()->item(editorsRow, KitBatchWindow::TimeColumn)->text().isEmpty());
    QCOMPARE(f.table()->item(editorsRow, KitBatchWindow::StateColumn)->background().color(),
             QColor(0x1b, 0x7f, 0x3b));

    f.click("takePatternButton");
    f.click("startButton");
    QTRY_COMPARE_WITH_TIMEOUT(other->eeprom(), bytesOf(second), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.kit.eeprom(), bytesOf(second), 10000);
    // The count covers the window's whole session and counts completed writes, so two rounds over
    // the same two kits make 4.
    QTRY_COMPARE(f.label("sessionLabel"), QStringLiteral("この画面で完了したキット：4 台"));
}

void TestKitBatchWindow::rewritesTheKitThatFailedAndSavesTheRecord()
{
    BatchFixture f;
    auto good = startKit();
    auto bad = startKit({QStringLiteral("--control"), QStringLiteral("--firmware"),
                         QStringLiteral("=cmd|x V1.00")});
    QVERIFY(good && bad);
    // Makes the kit store byte 40 wrongly, which the verify has to notice. Byte 40 is 10 * 4 + 0,
    // hence step 11, LED1, as the tooltip is expected to say.
    QVERIFY(bad->setFaults({QStringLiteral("--store-wrong"), QStringLiteral("40")}));
    nameDevices({good->devicePath(), bad->devicePath()});
    tableToGrid(gridPattern(3), f.grid);
    f.makeWindow();
    f.window->open();
    QTRY_COMPARE_WITH_TIMEOUT(f.table()->rowCount(), 2, 10000);
    // Nothing has failed and nothing is recorded yet, so neither button has anything to work on.
    QVERIFY(!f.button("rewriteButton")->isEnabled());
    QVERIFY(!f.button("saveRecordButton")->isEnabled());

    f.click("startButton");
    QTRY_VERIFY_WITH_TIMEOUT(f.label("summaryLabel").startsWith(QStringLiteral("1 台完了、1 台失敗（")),
                             10000);
    QCOMPARE(f.stateOf(bad->devicePath()), QStringLiteral("失敗：照合で違いがありました"));
    const int badRow = f.rowOf(bad->devicePath());
    QCOMPARE(f.table()->item(badRow, KitBatchWindow::StateColumn)->background().color(),
             QColor(0xc6, 0x28, 0x28));
    QVERIFY(f.table()->item(badRow, KitBatchWindow::StateColumn)->toolTip().contains(QStringLiteral("ステップ 11 の LED1")));
    QVERIFY(f.button("rewriteButton")->isEnabled());

    // An empty list takes the fault away, so the second attempt can succeed. The summary after it
    // counts only that run: 1 done, 0 failed.
    QVERIFY(bad->setFaults({}));
    f.click("rewriteButton");
    QTRY_VERIFY_WITH_TIMEOUT(f.label("summaryLabel").startsWith(QStringLiteral("1 台完了、0 台失敗（")),
                             10000);
    QCOMPARE(f.stateOf(bad->devicePath()), QStringLiteral("完了"));
    QCOMPARE(bad->eeprom(), bytesOf(gridPattern(3)));
    // Only the failed kit was written again: the good one heard the search's "V", one write
    // and its read-back.
    QCOMPARE(good->received().size(), 1 + 1 + patternByteCount + 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.csv"));
    QVERIFY(f.window->saveRecord(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    // The file opens with the three-byte UTF-8 mark. mid(3) cuts it off below, or the header line
    // would not compare equal.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 5); // the header, three attempts, and the last line's end
    QCOMPARE(lines.at(0), QStringLiteral("時刻,機器,COM,ファームウェア,結果,理由,秒"));
    QVERIFY(lines.last().isEmpty());
    // The COM field must be empty, since neither kit is on a port of the editor. The reason may be
    // empty, as it is for a success, and the seconds have one decimal.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,[^,]+,,[^,]+,(完了|失敗),[^,]*,\\d+\\.\\d$"));
    int failed = 0;
    for (int i = 1; i <= 3; ++i) {
        QVERIFY2(line.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
        if (lines.at(i).contains(QStringLiteral(",失敗,"))) {
            ++failed;
            // A firmware text that a spreadsheet would take for a formula stays text.
            QVERIFY(lines.at(i).contains(QStringLiteral(",'=cmd|x V1.00,")));
            QVERIFY(lines.at(i).contains(QStringLiteral("照合で違いがありました")));
        }
    }
    // The first run adds one success and one failure, the rewrite another success. The failed line
    // stays in the record after the kit is put right.
    QCOMPARE(failed, 1);
}

void TestKitBatchWindow::writesKitsAsTheyArePluggedIn()
{
    BatchFixture f;
    KitSim first;
    KitSim second;
    // Both paths are named before either kit runs, so the first search finds nothing and the kits
    // appear later as if plugged in.
    nameDevices({first.linkPath(), second.linkPath()});
    tableToGrid(gridPattern(4), f.grid);
    f.makeWindow();
    f.window->open();
    QTRY_VERIFY(!f.window->findChild<QLabel*>(QStringLiteral("searchingLabel"))->isVisible());
    QCOMPARE(f.table()->rowCount(), 0);
    // Clicks near the left edge, where the box itself is; the middle of a wide check box can lie
    // beyond the part that reacts.
    QTest::mouseClick(f.window->findChild<QCheckBox*>(QStringLiteral("autoWriteBox")),
                      Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(f.window->writer().autoWrites());

    // Slows the writing down so that there is time to pull the kit out halfway. The waits below
    // make sure that some progress was made before stop().
    QVERIFY(first.start({QStringLiteral("--write-ms"), QStringLiteral("20")}));
    QTRY_VERIFY_WITH_TIMEOUT(f.stateOf(first.devicePath()).startsWith(QStringLiteral("書込み中 ")),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(f.window->writer().kits().at(0).progress >= 10, 10000);
    first.stop();
    QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(first.devicePath()), QStringLiteral("失敗：外されました"),
                              10000);
    // A kit pulled out keeps its row, marked as removed, and rowOf() still finds it by the start
    // of the text.
    QTRY_VERIFY(f.table()->item(0, KitBatchWindow::DeviceColumn)->text().endsWith(QStringLiteral("（外されています）")));

    // Plugged in again, the same kit is written from the start with no click, although its last
    // attempt failed.
    QVERIFY(first.start());
    QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(first.devicePath()), QStringLiteral("完了"), 10000);
    QCOMPARE(f.window->bannerLabel()->text(), QStringLiteral("%1 完了").arg(first.devicePath()));
    QVERIFY(f.window->bannerLabel()->isVisible());
    QVERIFY(second.start());
    QTRY_COMPARE_WITH_TIMEOUT(f.stateOf(second.devicePath()), QStringLiteral("完了"), 10000);
    QCOMPARE(first.eeprom(), bytesOf(gridPattern(4)));
    QCOMPARE(second.eeprom(), bytesOf(gridPattern(4)));
    QCOMPARE(f.label("sessionLabel"), QStringLiteral("この画面で完了したキット：2 台"));
    // Three attempts against two completed kits: the interrupted write of the first kit is counted
    // here but not in the session label.
    QCOMPARE(f.window->writer().attempts().size(), 3);

    // Closed, it looks for nothing.
    f.click("closeButton");
    // Automatic writing is still switched on at this point, so closing the window has to end the
    // watching by itself.
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.window->writer().isWatching());
}

MIRELO_TEST_MAIN(TestKitBatchWindow)
#include "test_kitbatchwindow.moc"
