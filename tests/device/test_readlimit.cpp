/*
 * Reads from a simulated kit that sends 256 of the reply's 257 bytes, and checks that the exchange
 * ends as NoReply after more than 5 s but under 6.5 s.
 */
#include "device/kitprotocol.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>

using namespace mirelo;
using mirelo::test::KitFixture;

// The read's 5 s limit, waited out for real.
class TestReadLimit : public QObject
{
    Q_OBJECT

private slots:
    void shortReplyFailsAfterTheLimit()
    {
        KitFixture f;
        QVERIFY(f.kit.setEeprom(test::countingPattern(9)));
        QVERIFY(f.open({QStringLiteral("--short-read")}));
        QElapsedTimer clock;
        // Started after open(), so the time spent setting up the kit and port does not count
        // towards the bounds.
        clock.start();
        const std::optional<ExchangeOutcome> outcome = test::readPattern(f.protocol);
        // Nanoseconds: a millisecond count of 5000 may be a little more than 5 s.
        const qint64 elapsedNs = clock.nsecsElapsed();
        const qint64 elapsed = elapsedNs / 1000000;
        // QVERIFY returns from the test on an empty optional, so the dereferences below are never
        // reached without a value.
        QVERIFY(outcome);
        QCOMPARE(outcome->result, ExchangeOutcome::Result::NoReply);
        QCOMPARE(outcome->done, 256);
        // One missing byte is enough to withhold the pattern, though done reports 256.
        QVERIFY(!outcome->hasPattern());
        QVERIFY2(elapsedNs > 5000000000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 6500, qPrintable(QString::number(elapsed)));
        QVERIFY(f.com.isOpen());
    }
};

MIRELO_TEST_MAIN_CORE(TestReadLimit)

#include "test_readlimit.moc"
