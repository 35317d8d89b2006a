#include "device/kitprotocol.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>

using namespace mirelo;
using mirelo::test::KitFixture;
using mirelo::test::tableBytes;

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
        f.state.patternTable.fill(0x1F);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!f.protocol.readPattern());
        // Nanoseconds: a millisecond count of 5000 may be a little more than 5 s.
        const qint64 elapsedNs = clock.nsecsElapsed();
        const qint64 elapsed = elapsedNs / 1000000;
        QCOMPARE(f.state.failFlag, 1);
        QCOMPARE(f.panel(), QStringLiteral(u"ﾃﾞｰﾀ読出し失敗"));
        QCOMPARE(tableBytes(f.state), QByteArray(256, '\x1f'));
        QVERIFY2(elapsedNs > 5000000000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 6500, qPrintable(QString::number(elapsed)));
        QVERIFY(f.com.isOpen());
    }
};

MIRELO_TEST_MAIN_CORE(TestReadLimit)

#include "test_readlimit.moc"
