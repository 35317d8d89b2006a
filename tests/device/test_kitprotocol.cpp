#include "kitprotocol.h"
#include "duringexchange.h"
#include "kitfixture.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

using namespace mirelo;
using mirelo::test::bytesOf;
using mirelo::test::countingPattern;
using mirelo::test::KitFixture;
using mirelo::test::patternOf;
using Result = mirelo::ExchangeOutcome::Result;

namespace {

// One of the protocol's starts.
using Start = std::function<bool(KitProtocol&)>;

const Start startQuery = [](KitProtocol& p) { return p.startFirmwareQuery(); };
const Start startRead = [](KitProtocol& p) { return p.startRead(); };
const Start startWrite = [](KitProtocol& p) { return p.startWrite(filledPattern(0x1F)); };
const Start startRestore = [](KitProtocol& p) { return p.startRestoreDefault(); };

ExchangeOutcome finished(KitProtocol& protocol, const Start& start)
{
    const std::optional<ExchangeOutcome> outcome =
        test::finishExchange(protocol, [&] { return start(protocol); });
    return outcome.value_or(ExchangeOutcome{});
}

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(mirelo::KitExchange)
Q_DECLARE_METATYPE(mirelo::ExchangeOutcome::Result)

class TestKitProtocol : public QObject
{
    Q_OBJECT

private slots:
    void firmwareVersion_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 bytes") << QStringList() << QStringLiteral(u"KITSIM V1.00");
        QTest::newRow("16 bytes: the first 12 shown")
            << QStringList{QStringLiteral("--long-firmware")} << QStringLiteral(u"KITSIM V1.00");
        QTest::newRow("bytes outside ASCII, one character each")
            << QStringList{QStringLiteral("--firmware"),
                           QStringLiteral(
                               "A\\xb1\\xdf\\xa1\\x0a\\x0d\\x00\\x7f\\x80\\xa0\\xe0\\xff")}
            << QStringLiteral(u"Aｱﾟ｡\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    }

    void firmwareVersion()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, shown);
        KitFixture f;
        QVERIFY(f.open(options));
        QSignalSpy started(&f.protocol, &KitProtocol::exchangeStarted);
        QSignalSpy finishedSpy(&f.protocol, &KitProtocol::exchangeFinished);
        const ExchangeOutcome outcome = finished(f.protocol, startQuery);
        QCOMPARE(outcome.result, Result::Succeeded);
        QCOMPARE(outcome.exchange, KitExchange::FirmwareQuery);
        QCOMPARE(outcome.done, 12);
        QCOMPARE(outcome.firmware.size(), 12);
        QCOMPARE(KitProtocol::firmwareText(outcome.firmware), shown);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(1).toInt(), 12);
        QCOMPARE(finishedSpy.count(), 1);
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
        QTest::addColumn<Result>("result");
        QTest::newRow("257 bytes ending in @") << QStringList() << Result::Succeeded;
        QTest::newRow("257 bytes with a wrong terminator: failure, yet the bytes come")
            << QStringList{QStringLiteral("--wrong-terminator")} << Result::WrongTerminator;
        QTest::newRow("300 bytes: 256 taken, byte 256 tested, the rest dropped")
            << QStringList{QStringLiteral("--long-read")} << Result::Succeeded;
    }

    void readDeviceData()
    {
        QFETCH(QStringList, options);
        QFETCH(Result, result);
        KitFixture f;
        const QByteArray kitPattern = countingPattern(3);
        QVERIFY(f.kit.setEeprom(kitPattern));
        QVERIFY(f.open(options));
        QSignalSpy progress(&f.protocol, &KitProtocol::progress);

        const ExchangeOutcome outcome = finished(f.protocol, startRead);
        QCOMPARE(outcome.result, result);
        QVERIFY(outcome.hasPattern());
        QCOMPARE(outcome.done, 257);
        QCOMPARE(bytesOf(outcome.pattern), kitPattern);
        // Counted as the reply came in, never beyond it.
        for (const QList<QVariant>& step : progress) {
            QVERIFY(step.at(0).toInt() < 257);
            QCOMPARE(step.at(1).toInt(), 257);
        }
        // The surplus went with the read; nothing is left for the next exchange.
        QCOMPARE(f.com.bytesWaiting(), 0);
    }

    void writeDeviceData()
    {
        KitFixture f;
        QVERIFY(f.open());
        const QByteArray pattern = countingPattern(1);
        QSignalSpy progress(&f.protocol, &KitProtocol::progress);

        const ExchangeOutcome outcome = finished(
            f.protocol, [&](KitProtocol& p) { return p.startWrite(patternOf(pattern)); });
        QCOMPARE(outcome.result, Result::Succeeded);
        QCOMPARE(outcome.done, 256);
        // After every byte but the last: the next one is out by then.
        QCOMPARE(progress.count(), 255);
        QCOMPARE(progress.first(), (QVariantList{1, 256}));
        QCOMPARE(progress.last(), (QVariantList{255, 256}));
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    void resetDeviceData()
    {
        KitFixture f;
        QVERIFY(f.open());
        const ExchangeOutcome outcome = finished(f.protocol, startRestore);
        QCOMPARE(outcome.result, Result::Succeeded);
        QCOMPARE(outcome.exchange, KitExchange::RestoreDefault);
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
        const ExchangeOutcome outcome = finished(
            f.protocol, [&](KitProtocol& p) { return p.startWrite(patternOf(pattern)); });
        QCOMPARE(outcome.result, Result::Succeeded);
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
        const ExchangeOutcome outcome = finished(
            f.protocol, [&](KitProtocol& p) { return p.startWrite(patternOf(pattern)); });
        QCOMPARE(outcome.result, Result::WrongAcknowledgement);
        QCOMPARE(outcome.done, 10);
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

        QVERIFY(finished(f.protocol, startQuery).succeeded());
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        const ExchangeOutcome readOutcome = finished(f.protocol, startRead);
        QVERIFY(readOutcome.succeeded());
        QCOMPARE(bytesOf(readOutcome.pattern), kitPattern);
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(finished(f.protocol, startWrite).succeeded());
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        const ExchangeOutcome firmware = finished(f.protocol, startQuery);
        QVERIFY(firmware.succeeded());
        QCOMPARE(firmware.firmware, QByteArray("KITSIM V1.00"));
    }

    // The kit goes away mid-exchange: the exchange fails at once (not after its limit) as a
    // line error with the system's reason, without spinning, and the port is closed. The
    // firmware query too: it must not pass for a kit that answered.
    void portErrorFailsTheExchange_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<int>("at");
        QTest::newRow("firmware query, after 5 bytes") << startQuery << 5;
        QTest::newRow("read, after 100 bytes") << startRead << 100;
        QTest::newRow("write, at byte 100") << startWrite << 100;
        QTest::newRow("restore, at byte 0") << startRestore << 0;
    }

    void portErrorFailsTheExchange()
    {
        QFETCH(Start, start);
        QFETCH(int, at);
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--hangup-at"), QString::number(at)}));
        const qint64 cpuBefore = test::cpuMs();
        QElapsedTimer clock;
        clock.start();
        const ExchangeOutcome outcome = finished(f.protocol, start);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(outcome.result, Result::LineError);
        QCOMPARE(outcome.lineFailure.kind, LineFailure::Kind::DeviceLost);
        QCOMPARE(outcome.lineFailure.device, f.kit.devicePath());
        QVERIFY(!outcome.hasPattern());
        if (outcome.exchange == KitExchange::WritePattern) {
            QCOMPARE(outcome.done, at);
        }
        QVERIFY2(elapsed < 900, qPrintable(QString::number(elapsed)));
        QVERIFY2(test::cpuMs() - cpuBefore <= elapsed / 2 + 20, "the wait spun");
        QVERIFY(!f.com.isOpen());
    }

    // Nothing tests the port before an exchange; a closed one fails at once, not at the limit,
    // and from the event loop like every other end.
    void closedPortFailsAtOnce_data()
    {
        QTest::addColumn<Start>("start");
        QTest::newRow("firmware query") << startQuery;
        QTest::newRow("read") << startRead;
        QTest::newRow("write") << startWrite;
    }

    void closedPortFailsAtOnce()
    {
        QFETCH(Start, start);
        SerialLine com;
        KitProtocol protocol(com);
        QSignalSpy ended(&protocol, &KitProtocol::exchangeFinished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(start(protocol));
        QVERIFY(protocol.isBusy());
        QCOMPARE(ended.count(), 0);
        QVERIFY(ended.wait());
        QVERIFY(clock.elapsed() < 500);
        const auto outcome = ended.at(0).at(0).value<ExchangeOutcome>();
        QCOMPARE(outcome.result, Result::LineError);
        QCOMPARE(outcome.lineFailure.kind, LineFailure::Kind::NotOpen);
        QVERIFY(!protocol.isBusy());
    }

    // A click handled inside a wait must not start a second exchange on the line.
    void secondExchangeDuringAWaitIsRefused()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--write-ms"), QStringLiteral("1")}));
        const QByteArray pattern = countingPattern(7);
        // Pokes from the event loop stand in for the user's clicks: they come inside the waits.
        int refused = 0;
        test::DuringExchange clicks(f.com, f.protocol, [&] {
            refused += !f.protocol.startRead();
            refused += !f.protocol.startRestoreDefault();
            refused += !f.protocol.startFirmwareQuery();
            refused += !f.protocol.startWrite(PatternBytes{});
        });
        const ExchangeOutcome outcome = finished(
            f.protocol, [&](KitProtocol& p) { return p.startWrite(patternOf(pattern)); });
        QCOMPARE(outcome.result, Result::Succeeded);
        QVERIFY(!f.protocol.isBusy());
        const int tried = clicks.runs();
        QVERIFY(tried >= patternByteCount);
        QCOMPARE(refused, 4 * tried);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    // Two kits on two ports, each with its own protocol and line, run their exchanges at the
    // same time on the one event loop; a slot of exchangeFinished starts the next exchange on
    // its port.
    void twoKitsAtOnce()
    {
        KitFixture writer;
        KitFixture reader;
        const QByteArray pattern = countingPattern(8);
        const QByteArray kitPattern = countingPattern(9);
        QVERIFY(reader.kit.setEeprom(kitPattern));
        QVERIFY(writer.open());
        QVERIFY(reader.open());

        QSignalSpy writerDone(&writer.protocol, &KitProtocol::exchangeFinished);
        QSignalSpy readerDone(&reader.protocol, &KitProtocol::exchangeFinished);
        connect(&reader.protocol, &KitProtocol::exchangeFinished, this,
                [&](const ExchangeOutcome& outcome) {
                    if (outcome.exchange == KitExchange::ReadPattern && outcome.succeeded()) {
                        QVERIFY(reader.protocol.startFirmwareQuery());
                    }
                });
        QVERIFY(writer.protocol.startWrite(patternOf(pattern)));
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
        const auto written = writerDone.at(0).at(0).value<ExchangeOutcome>();
        const auto readBack = readerDone.at(0).at(0).value<ExchangeOutcome>();
        const auto firmware = readerDone.at(1).at(0).value<ExchangeOutcome>();
        QCOMPARE(written.result, Result::Succeeded);
        QCOMPARE(readBack.result, Result::Succeeded);
        QCOMPARE(bytesOf(readBack.pattern), kitPattern);
        QCOMPARE(firmware.result, Result::Succeeded);
        QCOMPARE(KitProtocol::firmwareText(firmware.firmware), QStringLiteral("KITSIM V1.00"));
        QVERIFY(writer.kit.stop());
        QVERIFY(reader.kit.stop());
        QCOMPARE(writer.kit.received(), QByteArray("W") + pattern);
        QCOMPARE(writer.kit.eeprom(), pattern);
        QCOMPARE(reader.kit.received(), QByteArray("RV"));
    }

    // A start only says that the exchange is under way; its first byte goes out from the event
    // loop, so a cancel from a slot of exchangeStarted ends it before anything is sent, and an
    // exchange started from a slot of exchangeFinished runs as any other.
    void cancelBeforeTheFirstByteSendsNothing()
    {
        KitFixture f;
        QVERIFY(f.open());
        connect(&f.protocol, &KitProtocol::exchangeStarted, this,
                [&](KitExchange exchange) {
                    if (exchange == KitExchange::WritePattern) {
                        f.protocol.cancel();
                    }
                });
        QList<Result> results;
        connect(&f.protocol, &KitProtocol::exchangeFinished, this,
                [&](const ExchangeOutcome& outcome) {
                    results << outcome.result;
                    if (outcome.exchange == KitExchange::WritePattern) {
                        QVERIFY(f.protocol.startFirmwareQuery());
                    }
                });
        QSignalSpy ended(&f.protocol, &KitProtocol::exchangeFinished);
        QVERIFY(f.protocol.startWrite(filledPattern(0x1F)));
        QCOMPARE(results, QList<Result>{Result::Cancelled});
        QVERIFY(f.protocol.isBusy());
        QVERIFY(ended.wait());
        QCOMPARE(results, (QList<Result>{Result::Cancelled, Result::Succeeded}));
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("V"));
    }

    // A write cancelled while it waits for an acknowledgement sends nothing more.
    void cancelDuringAWriteStopsIt()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--write-ms"), QStringLiteral("1")}));
        connect(&f.protocol, &KitProtocol::progress, this, [&](int done) {
            if (done == 20) {
                f.protocol.cancel();
            }
        });
        const QByteArray pattern = countingPattern(2);
        const ExchangeOutcome outcome = finished(
            f.protocol, [&](KitProtocol& p) { return p.startWrite(patternOf(pattern)); });
        QCOMPARE(outcome.result, Result::Cancelled);
        QCOMPARE(outcome.done, 20);
        QVERIFY(!f.protocol.isBusy());
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("W") + pattern.left(21));
    }
};

MIRELO_TEST_MAIN_CORE(TestKitProtocol)

#include "test_kitprotocol.moc"
