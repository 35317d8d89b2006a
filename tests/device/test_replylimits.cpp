#include "kitprotocol.h"
#include "handtimerclock.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

using namespace mirelo;
using mirelo::test::HandTimerClock;
using mirelo::test::KitFixture;
using Result = mirelo::ExchangeOutcome::Result;

namespace {

constexpr qint64 nsPerMs = 1000000;
constexpr qint64 firmwareLimitNs = qint64(KitProtocol::firmwareLimitMs) * nsPerMs;
constexpr qint64 dataLimitNs = qint64(KitProtocol::dataLimitMs) * nsPerMs;

using Start = std::function<bool(KitProtocol&)>;

// The virtual kit and the protocol over it, the limits measured on a clock of the test's own:
// the kit answers in real time, and the limits pass when the test says so.
struct LimitFixture : KitFixture
{
    LimitFixture() { protocol.setClock(&clock); }
    ~LimitFixture() { protocol.setClock(nullptr); }

    // The opening steps, which the protocol sends from the event loop, now.
    void letTheLoopTurn() { QCoreApplication::sendPostedEvents(&protocol, 0); }

    // The event loop until progress() has said `done` (bytes of a reply, or pattern bytes
    // acknowledged).
    bool waitForProgress(int done)
    {
        QSignalSpy progress(&protocol, &KitProtocol::progress);
        while (lastDone < done) {
            if (!progress.wait(10000)) {
                return false;
            }
            lastDone = progress.last().at(0).toInt();
        }
        return true;
    }

    HandTimerClock clock;
    int lastDone = 0;
};

} // namespace

Q_DECLARE_METATYPE(Start)

// What the protocol decides at its limits, on a clock the test moves: a reply that is not whole
// fails only once strictly more than the limit has passed since the last byte went out, even
// when the system's timer fires early, and a reply that is whole when the limit has just passed
// is taken. The same limits waited out for real: test_portdialoglimit (1 s) and
// test_readcommandlimit (5 s).
class TestReplyLimits : public QObject
{
    Q_OBJECT

private slots:
    void failsOnlyPastTheLimit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<Start>("start");
        QTest::addColumn<int>("bytesThatCome");
        QTest::addColumn<qint64>("limitNs");
        QTest::newRow("firmware query, 11 bytes of 12: 1 s")
            << QStringList{QStringLiteral("--short-firmware")}
            << Start([](KitProtocol& p) { return p.startFirmwareQuery(); }) << 11
            << firmwareLimitNs;
        QTest::newRow("firmware query, a silent kit: 1 s")
            << QStringList{QStringLiteral("--silent")}
            << Start([](KitProtocol& p) { return p.startFirmwareQuery(); }) << 0 << firmwareLimitNs;
        QTest::newRow("read, 256 bytes of 257: 5 s")
            << QStringList{QStringLiteral("--short-read")}
            << Start([](KitProtocol& p) { return p.startRead(); }) << 256 << dataLimitNs;
        QTest::newRow("write, no acknowledgement of byte 0: 5 s")
            << QStringList{QStringLiteral("--silent-at"), QStringLiteral("0")}
            << Start([](KitProtocol& p) { return p.startWrite(filledPattern(0x1F)); }) << 0
            << dataLimitNs;
    }

    void failsOnlyPastTheLimit()
    {
        QFETCH(QStringList, options);
        QFETCH(Start, start);
        QFETCH(int, bytesThatCome);
        QFETCH(qint64, limitNs);
        LimitFixture f;
        QVERIFY(f.open(options));
        QSignalSpy ended(&f.protocol, &KitProtocol::exchangeFinished);
        QVERIFY(start(f.protocol));
        f.letTheLoopTurn();
        QVERIFY(f.clock.isActive());
        QVERIFY(f.waitForProgress(bytesThatCome));

        // The timer is set a millisecond past the limit; a system timer may fire before it is
        // due, and at the limit itself that is not yet a failure.
        QCOMPARE(f.clock.dueInNs(), limitNs + nsPerMs);
        f.clock.advance(limitNs);
        f.clock.fireEarly();
        QVERIFY(f.protocol.isBusy());
        QVERIFY(ended.isEmpty());
        f.clock.advance(1);
        f.clock.fireEarly();
        QCOMPARE(ended.count(), 1);
        const auto outcome = ended.first().first().value<ExchangeOutcome>();
        QCOMPARE(outcome.result, Result::NoReply);
        QCOMPARE(outcome.done, bytesThatCome);
        QVERIFY(!outcome.hasPattern());
        QVERIFY(f.com.isOpen());
    }

    // The reply is whole when exactly the limit has passed: it is the kit's answer.
    void replyWholeAtTheLimitIsTaken()
    {
        LimitFixture f;
        // 150 baud: the reply comes a byte at a time, over more than 0.8 s.
        QVERIFY(f.open({QStringLiteral("--baud"), QStringLiteral("150")}));
        bool advanced = false;
        connect(&f.protocol, &KitProtocol::progress, this, [&] {
            if (!advanced) {
                advanced = true;
                f.clock.advance(firmwareLimitNs);
            }
        });
        const std::optional<ExchangeOutcome> outcome = test::queryFirmware(f.protocol);
        QVERIFY(advanced);
        QVERIFY(outcome);
        QCOMPARE(outcome->result, Result::Succeeded);
        QCOMPARE(outcome->firmware, QByteArray("KITSIM V1.00"));
    }

    // A write's limit counts from the byte it waits for: time spent on the bytes before, which
    // were answered, does not count, and the deadline set for an earlier byte only looks again.
    void writeLimitCountsFromTheLastByte()
    {
        LimitFixture f;
        QVERIFY(f.open({QStringLiteral("--silent-at"), QStringLiteral("3")}));
        // Two seconds pass while byte 1 waits for its answer (it has been sent when progress
        // says 1 is acknowledged).
        connect(&f.protocol, &KitProtocol::progress, this, [&](int done) {
            if (done == 1) {
                f.clock.advance(2000 * nsPerMs);
            }
        });
        QSignalSpy ended(&f.protocol, &KitProtocol::exchangeFinished);
        QVERIFY(f.protocol.startWrite(filledPattern(0x1F)));
        QVERIFY(f.waitForProgress(3));
        // Byte 3 went out two seconds in; the deadline set at byte 0 comes first, finds less
        // than the limit since then, and is set again for the rest.
        f.clock.advance(3001 * nsPerMs);
        QVERIFY(f.protocol.isBusy());
        QCOMPARE(f.clock.dueInNs(), 1999 * nsPerMs + nsPerMs);
        f.clock.advance(1999 * nsPerMs);
        f.clock.fireEarly();
        QVERIFY(f.protocol.isBusy());
        f.clock.advance(1);
        f.clock.fireEarly();
        QCOMPARE(ended.count(), 1);
        const auto outcome = ended.first().first().value<ExchangeOutcome>();
        QCOMPARE(outcome.result, Result::NoReply);
        QCOMPARE(outcome.done, 3);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received().size(), 1 + 4);
    }
};

MIRELO_TEST_MAIN_CORE(TestReplyLimits)

#include "test_replylimits.moc"
