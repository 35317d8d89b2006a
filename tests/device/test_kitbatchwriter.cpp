// Writing many kits at once and each as it is plugged in, without a window: virtual kits on
// pseudo-terminals named to the search through MIRELO_PROBE_DEVICES, their links made and
// removed while the writer watches, as kits are plugged in and pulled out.

#include "busygate.h"
#include "kitbatchwriter.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "serialline.h"
#include "testmain.h"

#include <QSignalSpy>

#include <memory>

using namespace mirelo;
using mirelo::test::KitSim;
using State = BatchKit::State;
using Kind = KitWriteFailure::Kind;

namespace {

// The variable belongs to the whole process, so a list stays in force until the next call replaces
// it. Two paths "p" and "q" become "p,q".
void nameDevices(const QStringList& devices)
{
    qputenv("MIRELO_PROBE_DEVICES", devices.join(u',').toLocal8Bit());
}

// Returns null after logging the reason when the simulator does not start. QVERIFY cannot be used
// in here because it returns without a value, so callers must check the pointer before using it.
std::unique_ptr<KitSim> startKit(const QStringList& options = {})
{
    auto kit = std::make_unique<KitSim>();
    if (!kit->start(options)) {
        qWarning("%s", qPrintable(kit->errorString()));
        return nullptr;
    }
    return kit;
}

// The one pattern that every test writes, so a kit's memory can be compared with it byte for byte.
const PatternBytes written = test::patternOf(test::countingPattern(3));

// Null when the writer lists no kit on that device. The pointer leads into the writer's list, so
// look the kit up again after each wait instead of keeping it.
const BatchKit* kitOn(const KitBatchWriter& writer, const QString& device)
{
    for (const BatchKit& kit : writer.kits()) {
        if (kit.candidate.device == device) {
            return &kit;
        }
    }
    return nullptr;
}

// An unlisted device also reads as Waiting, so comparing with Waiting proves something only once
// the kit is known to be listed. Done, Writing and Failed do need a real entry.
State stateOn(const KitBatchWriter& writer, const QString& device)
{
    const BatchKit* kit = kitOn(writer, device);
    return kit ? kit->state : State::Waiting;
}

// Counts failed attempts as well as good ones: a kit pulled out once and then written gives 2.
int attemptsOn(const KitBatchWriter& writer, const QString& device)
{
    int n = 0;
    for (const KitWriteAttempt& attempt : writer.attempts()) {
        n += attempt.candidate.device == device ? 1 : 0;
    }
    return n;
}

// Watches until the search has asked everything there.
bool searchDone(KitBatchWriter& writer, int kits)
{
    // Both conditions are needed. The count can be reached while another device is still being
    // asked, and with 0 kits expected it holds from the start, leaving only the end of the search
    // to wait for. False after 10 s.
    return QTest::qWaitFor(
        [&] { return writer.kits().size() == kits && !writer.isSearching(); }, 10000);
}

} // namespace

// Each test names its devices before its writer starts watching, and declares its kits before the
// writer so that they outlive it.
class TestKitBatchWriter : public QObject
{
    Q_OBJECT
private slots:
    void writesEveryKitAndCountsTheOtherDevices();
    void writesOnlyTheFailedKitsAgain();
    void writesKitsAsTheyComeAndAgainAfterAPullMidWrite();
    void writesTheEditorsKitOverItsLineWhileHoldingTheGate();
};

// Two kits with different firmware and one device that never answers: the search must list the
// first two and merely count the third.
void TestKitBatchWriter::writesEveryKitAndCountsTheOtherDevices()
{
    auto a = startKit();
    auto b = startKit({QStringLiteral("--firmware"), QStringLiteral("KIT-FW v2.03")});
    auto silent = startKit({QStringLiteral("--silent")});
    QVERIFY(a && b && silent);
    nameDevices({a->devicePath(), b->devicePath(), silent->devicePath()});

    KitBatchWriter writer;
    writer.setPattern(written);
    writer.startWatching();
    QVERIFY(searchDone(writer, 2));
    QCOMPARE(writer.nonKitCount(), 1);
    QVERIFY(!kitOn(writer, silent->devicePath()));
    QCOMPARE(kitOn(writer, b->devicePath())->firmware, QByteArray("KIT-FW v2.03"));
    QCOMPARE(stateOn(writer, a->devicePath()), State::Waiting);
    // Found is not written: the user starts the writing.
    QCOMPARE(a->received(), QByteArray("V"));

    // The spy is made before the run starts so that the signal cannot be missed. Its arguments are
    // the kits written and the kits failed, here 2 and 0.
    QSignalSpy run(&writer, &KitBatchWriter::runFinished);
    QCOMPARE(writer.writeAll(), 2);
    QVERIFY(writer.isRunning());
    QVERIFY(run.wait(10000));
    QCOMPARE(run.first().at(0).toInt(), 2);
    QCOMPARE(run.first().at(1).toInt(), 0);
    QVERIFY(!writer.isRunning());
    for (const KitSim* kit : {a.get(), b.get()}) {
        QCOMPARE(stateOn(writer, kit->devicePath()), State::Done);
        QCOMPARE(kit->eeprom(), test::bytesOf(written));
    }
    QCOMPARE(writer.attempts().size(), 2);
    QCOMPARE(writer.doneCount(), 2);
    for (const KitWriteAttempt& attempt : writer.attempts()) {
        QVERIFY(attempt.ok);
        QVERIFY(attempt.endedAt.isValid());
        QCOMPARE(attempt.firmware.size(), 12);
    }
    // The lines are let go: another program may open the kits now.
    SerialLine other;
    // The writer still exists at this point, so opening the device shows that the end of the run
    // released it, not the writer's destructor. An empty result means the line opened.
    other.setDevice(a->devicePath());
    QVERIFY(openKitLine(other).isEmpty());
}

// One kit stores byte 17 wrongly, so its write goes through but the read-back differs. Once the
// fault is cleared, only that kit may be written again.
void TestKitBatchWriter::writesOnlyTheFailedKitsAgain()
{
    auto good = startKit();
    auto bad = startKit({QStringLiteral("--control")});
    QVERIFY(good && bad);
    QVERIFY(bad->setFaults({QStringLiteral("--store-wrong"), QStringLiteral("17")}));
    nameDevices({good->devicePath(), bad->devicePath()});

    KitBatchWriter writer;
    writer.setPattern(written);
    writer.startWatching();
    QVERIFY(searchDone(writer, 2));
    // This spy collects both runs, which is why the results are taken from its last entry: 1 and 1
    // after the first run, 1 and 0 after the second.
    QSignalSpy run(&writer, &KitBatchWriter::runFinished);
    writer.writeAll();
    QVERIFY(run.wait(10000));
    QCOMPARE(run.last().at(0).toInt(), 1);
    QCOMPARE(run.last().at(1).toInt(), 1);
    const BatchKit* failed = kitOn(writer, bad->devicePath());
    QCOMPARE(failed->state, State::Failed);
    QCOMPARE(failed->failure.kind, Kind::Differs);
    QVERIFY(failed->failure.readBack[17] != written[17]);
    QCOMPARE(failed->failure.written, written);

    QVERIFY(bad->setFaults({}));
    QCOMPARE(writer.rewriteFailed(), 1);
    QVERIFY(run.wait(10000));
    QCOMPARE(run.last().at(0).toInt(), 1);
    QCOMPARE(run.last().at(1).toInt(), 0);
    QCOMPARE(stateOn(writer, bad->devicePath()), State::Done);
    QCOMPARE(bad->eeprom(), test::bytesOf(written));
    QCOMPARE(attemptsOn(writer, good->devicePath()), 1);
    QCOMPARE(attemptsOn(writer, bad->devicePath()), 2);
    // Either kit may finish first, so the failed attempt can be entry 0 or 1. The third and last
    // entry is the repeat.
    QVERIFY(!writer.attempts().at(0).ok || !writer.attempts().at(1).ok);
    QVERIFY(writer.attempts().last().ok);
}

void TestKitBatchWriter::writesKitsAsTheyComeAndAgainAfterAPullMidWrite()
{
    KitSim first;
    KitSim second;
    // Neither kit is started yet, so the writer begins by watching paths where nothing is plugged
    // in. These must not count as devices that are not kits.
    nameDevices({first.linkPath(), second.linkPath()});

    KitBatchWriter writer;
    writer.setPattern(written);
    // Nothing in this test calls writeAll; every write below comes from this setting.
    writer.setAutoWrite(true);
    writer.startWatching();
    QVERIFY(searchDone(writer, 0));
    QCOMPARE(writer.nonKitCount(), 0);

    // Slow enough to be pulled out in the middle.
    QVERIFY(first.start({QStringLiteral("--write-ms"), QStringLiteral("20")}));
    // The null check comes first because the kit is unlisted until the search finds it. Waiting
    // for progress of 10 makes sure the pull lands inside a write, not before it.
    QTRY_VERIFY_WITH_TIMEOUT(kitOn(writer, first.devicePath()) &&
                                 kitOn(writer, first.devicePath())->progress >= 10,
                             10000);
    QCOMPARE(stateOn(writer, first.devicePath()), State::Writing);
    first.stop();
    QTRY_COMPARE_WITH_TIMEOUT(stateOn(writer, first.devicePath()), State::Failed, 10000);
    QCOMPARE(kitOn(writer, first.devicePath())->failure.kind, Kind::Unplugged);
    // The failure and the absence are waited for separately, as one may show before the other. The
    // entry itself stays listed after the pull, keeping its failure.
    QTRY_VERIFY_WITH_TIMEOUT(!kitOn(writer, first.devicePath())->present, 5000);
    QCOMPARE(writer.attempts().last().failure.kind, Kind::Unplugged);

    // Back again: found and written without being asked.
    QVERIFY(first.start());
    QTRY_COMPARE_WITH_TIMEOUT(stateOn(writer, first.devicePath()), State::Done, 10000);
    QVERIFY(kitOn(writer, first.devicePath())->doneSincePlugged);
    QCOMPARE(first.eeprom(), test::bytesOf(written));

    // Another kit later; the first is not written again while it stays plugged in.
    QVERIFY(second.start());
    QTRY_COMPARE_WITH_TIMEOUT(stateOn(writer, second.devicePath()), State::Done, 10000);
    QCOMPARE(second.eeprom(), test::bytesOf(written));
    // The pulled write and the good one make 2 attempts for the first kit. With the second kit's
    // write that is three attempts, of which two are done, and the returning kit has reused its
    // entry, so the list still holds 2.
    QCOMPARE(attemptsOn(writer, first.devicePath()), 2);
    QCOMPARE(writer.doneCount(), 2);
    QCOMPARE(writer.kits().size(), 2);
}

// The editor already has one kit's line open, so the writer must use that line for it, and only
// while it can hold the gate.
void TestKitBatchWriter::writesTheEditorsKitOverItsLineWhileHoldingTheGate()
{
    auto editors = startKit();
    auto other = startKit();
    QVERIFY(editors && other);
    nameDevices({editors->devicePath(), other->devicePath()});
    SerialLine line;
    line.setDevice(editors->devicePath());
    QVERIFY(openKitLine(line).isEmpty());
    BusyGate gate;

    KitBatchWriter writer;
    writer.setEditor(&line, &gate);
    writer.setPattern(written);
    writer.startWatching();
    QVERIFY(searchDone(writer, 2));
    QVERIFY(kitOn(writer, editors->devicePath())->onEditorLine);
    QVERIFY(!kitOn(writer, other->devicePath())->onEditorLine);
    QVERIFY(!gate.isBusy());

    // While the editor holds its gate, its kit waits and the other is written.
    BusyGate::Hold editorBusy = gate.tryHold();
    // The hold is taken before writeAll, so the editor's kit is blocked from the start. It still
    // counts among the 2 kits of the run, which therefore cannot finish until the hold is
    // released.
    QSignalSpy run(&writer, &KitBatchWriter::runFinished);
    QCOMPARE(writer.writeAll(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(stateOn(writer, other->devicePath()), State::Done, 10000);
    QCOMPARE(stateOn(writer, editors->devicePath()), State::Waiting);
    QVERIFY(run.isEmpty());

    // Made while the gate is already held, so the first change it records is the release: false,
    // then true for the writer's hold, then false.
    QSignalSpy busy(&gate, &BusyGate::busyChanged);
    editorBusy.release();
    QVERIFY(run.wait(10000));
    QCOMPARE(run.first().at(0).toInt(), 2);
    QCOMPARE(stateOn(writer, editors->devicePath()), State::Done);
    QCOMPARE(editors->eeprom(), test::bytesOf(written));
    // Let go by the editor, held by the writer for its kit, let go at the run's end.
    QCOMPARE(busy.size(), 3);
    QCOMPARE(busy.at(1).first().toBool(), true);
    QVERIFY(!gate.isBusy());
    // The editor's line must stay open after the run, unlike the lines the writer opens for
    // itself.
    QVERIFY(line.isOpen());
}

MIRELO_TEST_MAIN_CORE(TestKitBatchWriter)
#include "test_kitbatchwriter.moc"
