/*
 * Writes an 11-byte pattern to a simulated kit that falls silent at byte 0 and checks that the
 * write gives up with NoReply after more than 5 s but under 6.5 s, leaving the port open.
 */
#include "device/kitprotocol.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace mirelo;
using mirelo::test::KitFixture;

// The write's 5 s limit per byte, waited out for real, with the event loop running meanwhile.
class TestWriteLimit : public QObject
{
    Q_OBJECT

private slots:
    void silentKitAfterByteZero()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--silent-at"), QStringLiteral("0")}));
        const QByteArray pattern = test::countingPattern(11);
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(50);
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start();

        QElapsedTimer clock;
        clock.start();
        const std::optional<ExchangeOutcome> outcome =
            test::writePattern(f.protocol, test::patternOf(pattern));
        // Nanoseconds: a millisecond count of 5000 may be a little more than 5 s.
        const qint64 elapsedNs = clock.nsecsElapsed();
        const qint64 elapsed = elapsedNs / 1000000;
        ticker.stop();
        QVERIFY(outcome);
        QCOMPARE(outcome->result, ExchangeOutcome::Result::NoReply);
        QCOMPARE(outcome->done, 0);
        QVERIFY2(elapsedNs > 5000000000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 6500, qPrintable(QString::number(elapsed)));
        // A 50 ms timer fires about 100 times in 5 s. Half of that allows for a loaded machine,
        // while a wait that blocked the event loop would leave the count near 0.
        QVERIFY2(ticks > 50, qPrintable(QString::number(ticks)));
        QVERIFY(f.com.isOpen());
        QVERIFY(f.kit.stop());
        // Only the command and the first byte went out: the write sends no second byte while the
        // first is unanswered.
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern.left(1));
    }
};

MIRELO_TEST_MAIN_CORE(TestWriteLimit)

#include "test_writelimit.moc"
