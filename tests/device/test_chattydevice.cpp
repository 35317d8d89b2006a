#include "chattyline.h"
#include "kitprotocol.h"
#include "linebackend.h"
#include "linefailuredescription.h"
#include "serialline.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "testmain.h"

#include <QCoreApplication>

using namespace mirelo;
using mirelo::test::ChattyLine;
using mirelo::test::countingPattern;
using mirelo::test::KitSim;

class TestChattyDevice : public QObject
{
    Q_OBJECT

private slots:
    // A device that streams as fast as the line goes, while no exchange runs: the program keeps
    // no more than its input limit and the system holds the device back. The next exchanges,
    // with a kit on that same line, work.
    void streamingDeviceIsHeldBackAndTheKitWorksAfterwards()
    {
        ChattyLine line;
        QVERIFY(line.isValid());
        qputenv("MIRELO_COM1", line.devicePath().toLocal8Bit());
        SerialLine com;
        KitProtocol protocol(com);
        const QList<LineFailure> errors = openKitLine(com);
        QVERIFY2(errors.isEmpty(), qPrintable(test::describe(errors)));

        line.startStreaming();
        QTRY_COMPARE(com.bytesWaiting(), int(LineBackend::inputLimit));
        // From then on the program reads nothing: the device finds the line full and waits.
        QTRY_VERIFY(line.isHeldBack());
        QCoreApplication::processEvents();
        QCOMPARE(com.bytesWaiting(), int(LineBackend::inputLimit));
        QVERIFY(line.isHeldBack());
        const qint64 streamed = line.streamed();
        // The limit and the system's own buffers, which are some tens of kilobytes.
        QVERIFY2(streamed < 1024 * 1024, qPrintable(QString::number(streamed)));
        QVERIFY(com.isOpen());

        // An exchange meanwhile takes the stream for its reply, and ends; the input stays bounded.
        QCOMPARE(test::readPattern(protocol)->result, ExchangeOutcome::Result::WrongTerminator);
        QVERIFY(com.bytesWaiting() <= int(LineBackend::inputLimit));
        QVERIFY(com.isOpen());

        KitSim kit;
        const QByteArray kitPattern = countingPattern(11);
        QVERIFY(kit.setEeprom(kitPattern));
        QVERIFY2(kit.start(), qPrintable(kit.errorString()));
        QVERIFY(line.relayTo(kit.devicePath()));

        const std::optional<ExchangeOutcome> firmware = test::queryFirmware(protocol);
        QVERIFY(firmware);
        QVERIFY2(firmware->succeeded(),
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(int(firmware->result))
                                .arg(firmware->done)
                                .arg(test::describe(firmware->lineFailure))));
        QCOMPARE(firmware->firmware, QByteArray("KITSIM V1.00"));
        const std::optional<ExchangeOutcome> read = test::readPattern(protocol);
        QVERIFY(read && read->succeeded());
        QCOMPARE(test::bytesOf(read->pattern), kitPattern);
        QVERIFY(kit.stop());
        QCOMPARE(kit.received(), QByteArray("VR"));
    }
};

MIRELO_TEST_MAIN_CORE(TestChattyDevice)

#include "test_chattydevice.moc"
