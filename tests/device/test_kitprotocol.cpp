#include "device/kitprotocol.h"
#include "duringexchange.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

using namespace mirelo;
using mirelo::test::countingPattern;
using mirelo::test::fillTable;
using mirelo::test::KitFixture;
using mirelo::test::tableBytes;

namespace {

const QString firmwareFailed = QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
const QString readFailed = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
const QString readUnterminated = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
const QString writeFailed = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
const QString writeUnacknowledged = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)");

using Routine = std::function<bool(KitProtocol&)>;

} // namespace

Q_DECLARE_METATYPE(Routine)

class TestKitProtocol : public QObject
{
    Q_OBJECT

private slots:
    void firmwareVersion_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 bytes") << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
        QTest::newRow("16 bytes: the first 12 shown")
            << QStringList{QStringLiteral("--long-firmware")}
            << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
        QTest::newRow("bytes outside ASCII, one character each")
            << QStringList{QStringLiteral("--firmware"),
                           QStringLiteral(
                               "A\\xb1\\xdf\\xa1\\x0a\\x0d\\x00\\x7f\\x80\\xa0\\xe0\\xff")}
            << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:Aｱﾟ｡\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    }

    void firmwareVersion()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, shown);
        KitFixture f;
        QVERIFY(f.open(options));
        QSignalSpy progress(&f.protocol, &KitProtocol::progress);
        QSignalSpy finished(&f.protocol, &KitProtocol::exchangeFinished);
        QVERIFY(f.protocol.readFirmwareVersion());
        QCOMPARE(f.state.failFlag, 0);
        QCOMPARE(f.panel(), shown);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), (QVariantList{12, 12}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
    }

    // Whatever the kit sends, its text stays 12 characters that print: no line breaks, no
    // control or format characters in the status bar.
    void firmwareTextOfEveryByte()
    {
        for (int b = 0; b < 256; ++b) {
            const QString text = KitProtocol::firmwareText(QByteArray(1, static_cast<char>(b)));
            QCOMPARE(text.size(), 1);
            const QChar c = text.at(0);
            QVERIFY2(c.isPrint() || c == QChar::ReplacementCharacter,
                     qPrintable(QString::number(b)));
            QCOMPARE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format,
                     false);
        }
        QCOMPARE(KitProtocol::firmwareText("Az~ "), QStringLiteral("Az~ "));
    }

    void readDeviceData_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("panel");
        QTest::newRow("257 bytes ending in @") << QStringList() << true << QString();
        QTest::newRow("257 bytes with a wrong terminator: failure, yet the bytes are taken")
            << QStringList{QStringLiteral("--wrong-terminator")} << false << readUnterminated;
        QTest::newRow("300 bytes: 256 taken, byte 256 tested, the rest dropped")
            << QStringList{QStringLiteral("--long-read")} << true << QString();
    }

    void readDeviceData()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, ok);
        QFETCH(QString, panel);
        KitFixture f;
        const QByteArray kitPattern = countingPattern(3);
        QVERIFY(f.kit.setEeprom(kitPattern));
        QVERIFY(f.open(options));
        f.state.patternTable.fill(0x1F);
        QSignalSpy progress(&f.protocol, &KitProtocol::progress);

        QCOMPARE(f.protocol.readPattern(), ok);
        QCOMPARE(f.state.failFlag, ok ? 0 : 1);
        QCOMPARE(f.panel(), panel);
        QCOMPARE(tableBytes(f.state), kitPattern);
        // The spare slots are not the kit's.
        QCOMPARE(f.state.patternTable[256], quint8(0x1F));
        QCOMPARE(progress.last(), (QVariantList{257, 257}));
        // The surplus went with the read; nothing is left for the next exchange.
        QCOMPARE(f.com.bytesWaiting(), 0);
    }

    void writeDeviceData()
    {
        KitFixture f;
        QVERIFY(f.open());
        const QByteArray pattern = countingPattern(1);
        fillTable(f.state, pattern);
        QSignalSpy progress(&f.protocol, &KitProtocol::progress);

        QVERIFY(f.protocol.writePattern());
        QCOMPARE(f.state.failFlag, 0);
        QVERIFY(f.status.history.isEmpty());
        QCOMPARE(progress.count(), 256);
        QCOMPARE(progress.first(), (QVariantList{1, 256}));
        QCOMPARE(progress.last(), (QVariantList{256, 256}));
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    void resetDeviceData()
    {
        KitFixture f;
        QVERIFY(f.open());
        const QByteArray pattern = countingPattern(2);
        fillTable(f.state, pattern);
        QVERIFY(f.protocol.restoreDefaultPattern());
        QCOMPARE(f.state.failFlag, 0);
        QVERIFY(f.status.history.isEmpty());
        QCOMPARE(tableBytes(f.state), pattern);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.eeprom(), QByteArray(256, '\xff'));
        QCOMPARE(f.kit.received(), QByteArray("W") + QByteArray(256, '\xff'));
    }

    // The second "w" comes with the first and goes with it; it is not the next byte's answer.
    void doubleAcknowledgementIsAccepted()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--double-ack"), QStringLiteral("5")}));
        const QByteArray pattern = countingPattern(4);
        fillTable(f.state, pattern);
        QVERIFY(f.protocol.writePattern());
        QCOMPARE(f.state.failFlag, 0);
        // The kit answers in order, so a "w" left over would come before the firmware text.
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QCOMPARE(f.com.takeInput(), QByteArray("KITSIM V1.00"));
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    // A wrong answer to byte 10 ends the write: the kit never sees bytes 11 to 255.
    void wrongAcknowledgementStopsTheWrite()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--wrong-ack"), QStringLiteral("10")}));
        const QByteArray pattern = countingPattern(5);
        fillTable(f.state, pattern);
        QVERIFY(!f.protocol.writePattern());
        QCOMPARE(f.state.failFlag, 1);
        QCOMPARE(f.panel(), writeUnacknowledged);
        QVERIFY(f.com.isOpen());
        // The kit takes bytes in order, so any byte sent after the failure reaches it before
        // this "V", which it has answered once the reply is here.
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern.left(11) + "V");
    }

    // Bytes left waiting from before are no part of the next reply: each exchange's opening
    // discards them. The stale bytes are a firmware reply nobody took, known to be there by
    // their arrival. (A kit sending junk some time after each reply cannot serve here: junk that
    // comes soon enough is taken with the reply itself, and a wait for it would never end.)
    void staleBytesAreDiscarded()
    {
        KitFixture f;
        const QByteArray kitPattern = countingPattern(6);
        QVERIFY(f.kit.setEeprom(kitPattern));
        QVERIFY(f.open());

        QVERIFY(f.protocol.readFirmwareVersion());
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(f.protocol.readPattern());
        QCOMPARE(tableBytes(f.state), kitPattern);
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(f.protocol.writePattern());
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(f.protocol.readFirmwareVersion());
        QCOMPARE(f.state.failFlag, 0);
        QCOMPARE(f.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
    }

    // The kit goes away mid-exchange: the exchange fails with its own text at once (not after
    // its limit), without spinning, and the port is closed. The firmware query too: it must
    // not pass for a kit that answered.
    void portErrorFailsTheExchange_data()
    {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("panel");
        QTest::newRow("firmware query, after 5 bytes")
            << Routine(&KitProtocol::readFirmwareVersion) << 5 << firmwareFailed;
        QTest::newRow("read, after 100 bytes")
            << Routine(&KitProtocol::readPattern) << 100 << readFailed;
        QTest::newRow("write, at byte 100")
            << Routine(&KitProtocol::writePattern) << 100 << writeFailed;
        QTest::newRow("restore, at byte 0")
            << Routine(&KitProtocol::restoreDefaultPattern) << 0 << writeFailed;
    }

    void portErrorFailsTheExchange()
    {
        QFETCH(Routine, routine);
        QFETCH(int, at);
        QFETCH(QString, panel);
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--hangup-at"), QString::number(at)}));
        f.state.patternTable.fill(0x1F);
        const qint64 cpuBefore = test::cpuMs();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!routine(f.protocol));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(f.state.failFlag, 1);
        QCOMPARE(f.panel(), panel);
        QVERIFY2(elapsed < 900, qPrintable(QString::number(elapsed)));
        QVERIFY2(test::cpuMs() - cpuBefore <= elapsed / 2 + 20, "the wait spun");
        QVERIFY(!f.com.isOpen());
        QCOMPARE(tableBytes(f.state), QByteArray(256, '\x1f'));
    }

    // Nothing tests the port before an exchange; a closed one fails at once, not at the limit.
    void closedPortFailsAtOnce_data()
    {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<QString>("panel");
        QTest::newRow("firmware query")
            << Routine(&KitProtocol::readFirmwareVersion) << firmwareFailed;
        QTest::newRow("read") << Routine(&KitProtocol::readPattern) << readFailed;
        QTest::newRow("write") << Routine(&KitProtocol::writePattern) << writeFailed;
    }

    void closedPortFailsAtOnce()
    {
        QFETCH(Routine, routine);
        QFETCH(QString, panel);
        test::RecordingStatus status;
        AppState state;
        SerialLine com;
        KitProtocol protocol(com, state, status);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!routine(protocol));
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(state.failFlag, 1);
        QCOMPARE(status.text(messagePanel), panel);
    }

    // A click handled inside a wait must not start a second exchange on the line.
    void secondExchangeDuringAWaitIsRefused()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--write-ms"), QStringLiteral("1")}));
        const QByteArray pattern = countingPattern(7);
        fillTable(f.state, pattern);
        // Pokes from the event loop stand in for the user's clicks: they come inside the waits.
        int refused = 0;
        test::DuringExchange clicks(f.com, f.protocol, [&] {
            refused += !f.protocol.readPattern();
            refused += !f.protocol.restoreDefaultPattern();
            refused += !f.protocol.readFirmwareVersion();
        });
        QVERIFY(f.protocol.writePattern());
        QVERIFY(!f.protocol.isBusy());
        const int tried = clicks.runs();
        QVERIFY(tried >= patternByteCount);
        QCOMPARE(refused, 3 * tried);
        QCOMPARE(f.state.failFlag, 0);
        QVERIFY(f.status.history.isEmpty());
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    // Two kits on two ports, each with its own protocol, line, table and status, run their
    // exchanges at the same time on the one event loop; a slot of exchangeFinished starts the
    // next exchange on its port.
    void twoKitsAtOnce()
    {
        KitFixture writer;
        KitFixture reader;
        const QByteArray pattern = countingPattern(8);
        const QByteArray kitPattern = countingPattern(9);
        QVERIFY(reader.kit.setEeprom(kitPattern));
        QVERIFY(writer.open());
        QVERIFY(reader.open());
        fillTable(writer.state, pattern);
        reader.state.patternTable.fill(0x1F);

        QSignalSpy writerDone(&writer.protocol, &KitProtocol::exchangeFinished);
        QSignalSpy readerDone(&reader.protocol, &KitProtocol::exchangeFinished);
        connect(&reader.protocol, &KitProtocol::exchangeFinished, this,
                [&](KitProtocol::Exchange exchange, bool ok) {
                    if (exchange == KitProtocol::Exchange::ReadPattern && ok) {
                        QVERIFY(reader.protocol.startFirmwareQuery());
                    }
                });
        QVERIFY(writer.protocol.startWrite());
        QVERIFY(reader.protocol.startRead());
        QVERIFY(writer.protocol.isBusy() && reader.protocol.isBusy());
        // A second start on a busy port is refused and changes nothing.
        QVERIFY(!writer.protocol.startRead());

        // A real event loop for the waits: QTRY's polling would sleep between the bytes.
        while (readerDone.count() < 2) {
            QVERIFY(readerDone.wait(10000));
        }
        while (writerDone.count() < 1) {
            QVERIFY(writerDone.wait(10000));
        }
        QCOMPARE(readerDone.count(), 2);
        QCOMPARE(writerDone.at(0).at(1).toBool(), true);
        QCOMPARE(readerDone.at(0).at(1).toBool(), true);
        QCOMPARE(readerDone.at(1).at(1).toBool(), true);
        QCOMPARE(writer.state.failFlag, 0);
        QCOMPARE(reader.state.failFlag, 0);
        QCOMPARE(tableBytes(reader.state), kitPattern);
        QCOMPARE(tableBytes(writer.state), pattern);
        QCOMPARE(reader.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
        QCOMPARE(reader.protocol.firmwareVersion(), QStringLiteral("KITSIM V1.00"));
        QVERIFY(writer.status.history.isEmpty());
        QVERIFY(writer.kit.stop());
        QVERIFY(reader.kit.stop());
        QCOMPARE(writer.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(writer.kit.eeprom(), pattern);
        QCOMPARE(reader.kit.received(), QByteArray("RV"));
    }

    // A start on a closed port fails before it returns; connecting first is enough to see it.
    void startOnAClosedPortEndsBeforeItReturns()
    {
        test::RecordingStatus status;
        AppState state;
        SerialLine com;
        KitProtocol protocol(com, state, status);
        QSignalSpy finished(&protocol, &KitProtocol::exchangeFinished);
        QVERIFY(protocol.startWrite());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!protocol.isBusy());
        QCOMPARE(protocol.lastFailureText(), writeFailed);
        QCOMPARE(state.failFlag, 1);
    }
};

MIRELO_TEST_MAIN_CORE(TestKitProtocol)

#include "test_kitprotocol.moc"
