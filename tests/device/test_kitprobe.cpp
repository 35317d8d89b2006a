// Looking for kits, without a window: candidates made by the test from virtual kits on
// pseudo-terminals, behind COM numbers through MIRELO_COMn and as adapters of the test's own
// list, never the machine's devices.

#include "chattyline.h"
#include "kitprobe.h"
#include "serialline.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"
#include "testmain.h"

#include <QSignalSpy>

#include <memory>

using namespace mirelo;
using mirelo::test::ChattyLine;
using mirelo::test::KitSim;
using Result = ProbeFinding::Result;

Q_DECLARE_METATYPE(mirelo::ProbeFinding::Result)

namespace {

void clearMapping()
{
    for (int n = 1; n <= 4; ++n) {
        qunsetenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData());
    }
}

void mapPort(int n, const QString& device)
{
    qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData(),
            device.toLocal8Bit());
}

// A device path that is certainly not there.
QString missingDevice(const QString& name)
{
    return test::testHome() + QStringLiteral("/no-such-") + name;
}

SerialAdapter adapterAt(const QString& device)
{
    SerialAdapter adapter;
    adapter.device = device;
    adapter.description = QStringLiteral("Test adapter");
    adapter.manufacturer = QStringLiteral("Mirelo tests");
    adapter.hasUsbIds = true;
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    return adapter;
}

std::unique_ptr<KitSim> startKit(const QStringList& options = {})
{
    auto kit = std::make_unique<KitSim>();
    if (!kit->start(options)) {
        qWarning("%s", qPrintable(kit->errorString()));
        return nullptr;
    }
    return kit;
}

// The probe run to its end; its findings, and what it told in the order it told it.
struct ProbeRun
{
    QList<ProbeFinding> findings;
    QStringList events;
};

bool runProbe(KitProbe& probe, const QList<ProbeCandidate>& candidates, ProbeRun& run)
{
    QObject::connect(&probe, &KitProbe::candidateAsked,
                     [&](int i) { run.events << QStringLiteral("asked %1").arg(i); });
    QObject::connect(&probe, &KitProbe::candidateFinished, [&](int i, const ProbeFinding&) {
        run.events << QStringLiteral("finished %1").arg(i);
    });
    QSignalSpy finished(&probe, &KitProbe::finished);
    if (!probe.start(candidates) || !finished.wait(30000)) {
        return false;
    }
    run.findings = finished.first().first().value<QList<ProbeFinding>>();
    return true;
}

// The port dialog's way of opening a kit's device; whether it opened.
bool opens(const QString& device)
{
    SerialLine line;
    return line.setDevice(device) && openKitLine(line).isEmpty();
}

} // namespace

class TestKitProbe : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearMapping(); }
    void cleanup() { clearMapping(); }

    void candidatesAreTheComDevicesThenTheOtherAdapters();
    void everyKindOfDeviceAtOnce();
    void nothingPresentIsNothingOpened();
    void cancelClosesEveryPort();
};

// COM1 to COM4 first, present or not, then the adapters no COM number stands for; an adapter
// behind a COM number (under its own path or the link's) is that COM number's candidate.
void TestKitProbe::candidatesAreTheComDevicesThenTheOtherAdapters()
{
    const std::unique_ptr<KitSim> mapped = startKit();
    const std::unique_ptr<KitSim> unmapped = startKit();
    QVERIFY(mapped && unmapped);
    mapPort(1, mapped->devicePath());
    mapPort(2, missingDevice(QStringLiteral("com2")));
    mapPort(3, mapped->devicePath());
    mapPort(4, missingDevice(QStringLiteral("com4")));

    const QList<ProbeCandidate> candidates =
        probeCandidates(PortMapping(), {adapterAt(mapped->terminalPath()), adapterAt(unmapped->devicePath())});
    QCOMPARE(candidates.size(), 4);
    QCOMPARE(candidates[0].portNumber, 1);
    QCOMPARE(candidates[0].device, mapped->devicePath());
    QVERIFY(candidates[0].present);
    QCOMPARE(candidates[0].adapter.description, QStringLiteral("Test adapter"));
    QCOMPARE(candidates[1].portNumber, 2);
    QVERIFY(!candidates[1].present);
    // COM3 stands for COM1's device: that device is asked once, as COM1.
    QCOMPARE(candidates[2].portNumber, 4);
    QVERIFY(!candidates[2].present);
    QCOMPARE(candidates[3].portNumber, 0);
    QCOMPARE(candidates[3].device, unmapped->devicePath());
    QVERIFY(candidates[3].present);
}

// A kit, a kit whose reads end wrongly (its firmware query is fine), a silent device, a device
// that streams, a device another program holds, one that answers too little, one that answers
// with no text, one that hangs up in the middle of its answer, and a device that is not there:
// all asked at once, each found for what it is, and every port closed again afterwards.
void TestKitProbe::everyKindOfDeviceAtOnce()
{
    const std::unique_ptr<KitSim> kit = startKit({QStringLiteral("--firmware"), "KIT-ONE V2.1"});
    const std::unique_ptr<KitSim> wrongTerminator = startKit({"--wrong-terminator"});
    const std::unique_ptr<KitSim> silent = startKit({"--silent"});
    const std::unique_ptr<KitSim> held = startKit();
    const std::unique_ptr<KitSim> shortAnswer = startKit({"--short-firmware"});
    const std::unique_ptr<KitSim> notText =
        startKit({"--firmware", "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x0e\\x0f\\x10\\x11"});
    const std::unique_ptr<KitSim> hangsUp = startKit({"--hangup-at", "5"});
    const std::unique_ptr<KitSim> unmappedKit = startKit();
    QVERIFY(kit && wrongTerminator && silent && held && shortAnswer && notText && hangsUp &&
            unmappedKit);
    ChattyLine chatty;
    QVERIFY(chatty.isValid());
    chatty.startStreaming();

    // Another program's hold: the port open as the editor opens it, lock file and all.
    SerialLine holder;
    QVERIFY(holder.setDevice(held->devicePath()));
    QVERIFY2(holder.setOpen(true), qPrintable(test::describe(holder.lastFailure())));

    mapPort(1, kit->devicePath());
    mapPort(2, silent->devicePath());
    mapPort(3, chatty.devicePath());
    mapPort(4, held->devicePath());
    const QList<ProbeCandidate> candidates = probeCandidates(PortMapping(),
        {adapterAt(wrongTerminator->devicePath()), adapterAt(shortAnswer->devicePath()),
         adapterAt(notText->devicePath()), adapterAt(hangsUp->devicePath()),
         adapterAt(missingDevice(QStringLiteral("adapter"))),
         adapterAt(unmappedKit->devicePath())});
    QCOMPARE(candidates.size(), 10);

    KitProbe probe;
    ProbeRun run;
    QVERIFY(runProbe(probe, candidates, run));
    QCOMPARE(run.findings.size(), candidates.size());
    QVERIFY(!probe.isRunning());

    struct Expected
    {
        Result result;
        QByteArray firmware;
    };
    const QList<Expected> expected{
        {Result::Kit, "KIT-ONE V2.1"}, {Result::NoAnswer, {}},
        {Result::KeptSending, {}},     {Result::Busy, {}},
        {Result::Kit, "KITSIM V1.00"}, {Result::ShortAnswer, {}},
        {Result::NotText, {}},         {Result::LineError, {}},
        {Result::NotPresent, {}},      {Result::Kit, "KITSIM V1.00"},
    };
    for (int i = 0; i < candidates.size(); ++i) {
        const ProbeFinding& found = run.findings.at(i);
        QCOMPARE(found.candidate.device, candidates.at(i).device);
        if (i == 7 && found.result == Result::ShortAnswer) {
            // The hang-up comes so close behind the five bytes that the line may not see it
            // before the query's limit.
            QCOMPARE(found.answered, 5);
            continue;
        }
        QVERIFY2(found.result == expected.at(i).result,
                 qPrintable(QStringLiteral("%1: %2 (%3)")
                                .arg(found.candidate.device)
                                .arg(int(found.result))
                                .arg(test::describe(found.failure))));
        if (!expected.at(i).firmware.isEmpty()) {
            QCOMPARE(found.firmware, expected.at(i).firmware);
        }
    }
    QCOMPARE(run.findings.at(5).answered, 11);
    // Held by the other line: busy, not short of rights.
    QCOMPARE(run.findings.at(3).failure.device, held->devicePath());
    QVERIFY(run.findings.at(3).failure.busy);

    // Every candidate that could be opened was asked before any answer was looked at: the
    // whole probe takes one query's limit, not one per device.
    const qsizetype asked = run.events.filter(QStringLiteral("asked")).size();
    for (qsizetype i = 0; i < asked; ++i) {
        QVERIFY2(run.events.at(i).startsWith(QLatin1String("asked ")),
                 qPrintable(run.events.join(QLatin1String(", "))));
    }
    QCOMPARE(run.events.filter(QStringLiteral("asked")).size(), 8);
    QCOMPARE(run.events.filter(QStringLiteral("finished")).size(), 10);

    // Asked once, with "V" alone; the held kit never heard a byte.
    QVERIFY(kit->stop() && unmappedKit->stop() && held->stop() && wrongTerminator->stop());
    QCOMPARE(kit->received(), QByteArray("V"));
    QCOMPARE(unmappedKit->received(), QByteArray("V"));
    QCOMPARE(wrongTerminator->received(), QByteArray("V"));
    QCOMPARE(held->received(), QByteArray());

    // The ports are free again.
    for (const KitSim* closed : {silent.get(), shortAnswer.get(), notText.get()}) {
        QVERIFY2(opens(closed->devicePath()), qPrintable(closed->devicePath()));
    }
    chatty.pause();
    QVERIFY(opens(chatty.devicePath()));
}

void TestKitProbe::nothingPresentIsNothingOpened()
{
    for (int n = 1; n <= 4; ++n) {
        mapPort(n, missingDevice(QStringLiteral("com%1").arg(n)));
    }
    const QList<ProbeCandidate> candidates = probeCandidates(PortMapping(), {});
    QCOMPARE(candidates.size(), 4);
    KitProbe probe;
    ProbeRun run;
    QVERIFY(runProbe(probe, candidates, run));
    QCOMPARE(run.events.filter(QStringLiteral("asked")).size(), 0);
    for (const ProbeFinding& finding : std::as_const(run.findings)) {
        QCOMPARE(finding.result, Result::NotPresent);
        QVERIFY(!finding.present());
    }
    // An empty list ends too.
    ProbeRun none;
    QVERIFY(runProbe(probe, {}, none));
    QVERIFY(none.findings.isEmpty());
}

// A probe given up (the dialog closed while it ran) closes its ports at once and ends without a
// word; the next one runs as usual.
void TestKitProbe::cancelClosesEveryPort()
{
    const std::unique_ptr<KitSim> silent = startKit({"--silent"});
    QVERIFY(silent);
    mapPort(1, silent->devicePath());
    for (int n = 2; n <= 4; ++n) {
        mapPort(n, missingDevice(QStringLiteral("com%1").arg(n)));
    }
    KitProbe probe;
    QSignalSpy asked(&probe, &KitProbe::candidateAsked);
    QSignalSpy finished(&probe, &KitProbe::finished);
    QSignalSpy told(&probe, &KitProbe::candidateFinished);
    const QList<ProbeCandidate> candidates = probeCandidates(PortMapping(), {});
    QVERIFY(probe.start(candidates));
    QVERIFY(!probe.start(candidates));
    QCOMPARE(asked.size(), 1);
    probe.cancel();
    QVERIFY(!probe.isRunning());
    QVERIFY(opens(silent->devicePath()));

    // The second probe's end is the first event after the cancel; nothing of the first comes.
    told.clear();
    ProbeRun run;
    QVERIFY(runProbe(probe, candidates, run));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(told.size(), 4);
    QCOMPARE(run.findings.first().result, Result::NoAnswer);
}

MIRELO_TEST_MAIN_CORE(TestKitProbe)

#include "test_kitprobe.moc"
