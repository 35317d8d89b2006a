/*
 * Times the firmware query against a kit started with special options, to show that it gives up
 * soon after 1 s yet still accepts a reply just inside that limit. The rows supply the kit's
 * options and the expected outcome, and one test opens the port, runs the query and checks both
 * the result and the time taken.
 */
#include "device/exchangetexts.h"
#include "device/kitprotocol.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>

using namespace mirelo;
using mirelo::test::KitFixture;

// The firmware query's 1 s limit, waited out for real.
class TestFirmwareLimit : public QObject
{
    Q_OBJECT

private slots:
    void limit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("ok");
        QTest::newRow("11 bytes fail after more than 1 s")
            << QStringList{QStringLiteral("--short-firmware")} << false;
        QTest::newRow("a silent kit fails after more than 1 s")
            << QStringList{QStringLiteral("--silent")} << false;
        // 150 baud: "V" and the 12 bytes take 13 x 66.7 ms, about 0.87 s.
        QTest::newRow("a slow kit that answers in 0.87 s succeeds")
            << QStringList{QStringLiteral("--baud"), QStringLiteral("150")} << true;
    }

    void limit()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, ok);
        KitFixture f;
        QVERIFY(f.open(options));
        QElapsedTimer clock;
        clock.start();
        const std::optional<ExchangeOutcome> outcome = test::queryFirmware(f.protocol);
        QVERIFY(outcome);
        QCOMPARE(outcome->succeeded(), ok);
        // Nanoseconds: a millisecond count of 5000 may be a little more than 5 s.
        const qint64 elapsedNs = clock.nsecsElapsed();
        const qint64 elapsed = elapsedNs / 1000000;
        if (ok) {
            QCOMPARE(messagePanelText(*outcome), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
            // Proves that the slow kit really was slow: an instant reply would pass without coming
            // near the limit.
            QVERIFY2(elapsed > 700, qPrintable(QString::number(elapsed)));
        } else {
            QCOMPARE(outcome->result, ExchangeOutcome::Result::NoReply);
            // Compared in nanoseconds because 1000400000 ns is over the limit but truncates to
            // 1000 ms.
            QVERIFY2(elapsedNs > 1000000000, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        }
        // A query that timed out must leave the port open too.
        QVERIFY(f.com.isOpen());
    }
};

MIRELO_TEST_MAIN_CORE(TestFirmwareLimit)

#include "test_firmwarelimit.moc"
