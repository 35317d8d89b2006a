#include "chattyline.h"
#include "common/appstate.h"
#include "device/kitprotocol.h"
#include "device/linebackend.h"
#include "device/serialline.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "recordingstatus.h"
#include "testmain.h"

#include <QCoreApplication>

using namespace mirelo;
using mirelo::test::ChattyLine;
using mirelo::test::countingPattern;
using mirelo::test::KitSim;
using mirelo::test::tableBytes;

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
        AppState state;
        test::RecordingStatus status;
        KitProtocol protocol(com, state, status);
        QVERIFY(com.setLineSettings(QStringLiteral("19200,n,8,1")));
        QVERIFY(com.setInputMode(SerialLine::InputBinary));
        QVERIFY(com.setReceiveThreshold(1));
        com.setRtsEnabled(true);
        QVERIFY2(com.setOpen(true), qPrintable(com.lastError()));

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
        QVERIFY(!protocol.readPattern());
        QCOMPARE(status.text(messagePanel), QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)"));
        QVERIFY(com.bytesWaiting() <= int(LineBackend::inputLimit));
        QVERIFY(com.isOpen());

        KitSim kit;
        const QByteArray kitPattern = countingPattern(11);
        QVERIFY(kit.setEeprom(kitPattern));
        QVERIFY2(kit.start(), qPrintable(kit.errorString()));
        QVERIFY(line.relayTo(kit.devicePath()));

        state.failFlag = 0;
        QVERIFY(protocol.readFirmwareVersion());
        QCOMPARE(status.text(messagePanel), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
        QVERIFY(protocol.readPattern());
        QCOMPARE(tableBytes(state), kitPattern);
        QCOMPARE(state.failFlag, 0);
        QVERIFY(kit.stop());
        QCOMPARE(kit.received(), QByteArray("VR"));
    }
};

MIRELO_TEST_MAIN_CORE(TestChattyDevice)

#include "test_chattydevice.moc"
