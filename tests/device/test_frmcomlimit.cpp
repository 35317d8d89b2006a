#include "devicefixture.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::SeenBox;

// The port dialog with a kit that does not answer within the firmware query's 1 s, waited out
// for real.
class TestFrmComLimit : public QObject
{
    Q_OBJECT

private slots:
    // Each OK reopens the port and asks again; CANCEL then leaves the port open, and the
    // commands use it.
    void kitMissingTwiceThenCancelKeepsThePortOpen()
    {
        DeviceFixture f;
        // 11 of the 12 bytes: the kit answers the read, not the firmware query.
        QVERIFY(f.startKit({QStringLiteral("--short-firmware")}));
        frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
        dialog.open();
        QSignalSpy openChanges(&f.com, &Com::portOpenChanged);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            SeenBox box;
            f.answerBox(&box);
            f.state.FailFlag = 0;
            QElapsedTimer clock;
            clock.start();
            dialog.Command_ok->click();
            const qint64 elapsedNs = clock.nsecsElapsed();
            QVERIFY2(elapsedNs > 1000000000, qPrintable(QString::number(elapsedNs)));
            QVERIFY2(elapsedNs < 2000000000, qPrintable(QString::number(elapsedNs)));
            QCOMPARE(f.boxes.size(), attempt);
            QCOMPARE(box.title, test::portFailureTitle);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.text, test::kitMissingText);
            QCOMPARE(f.state.FailFlag, 1);
            QCOMPARE(f.panel(), QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗"));
            QVERIFY(f.com.PortOpen());
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.Command_ok->isEnabled());
        }
        // Opened, then closed and opened again by the second OK.
        QCOMPARE(openChanges.count(), 3);
        QCOMPARE(openChanges.at(1).at(0).toBool(), false);

        dialog.Command_cancel->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(f.com.PortOpen());
        QCOMPARE(f.state.FailFlag, 1);

        SeenBox box;
        f.answerBox(&box);
        f.main->Command_read->click();
        QCOMPARE(box.text, QStringLiteral("データの読出が完了しました。"));
        QCOMPARE(f.panel(), QStringLiteral("読出し完了"));
        QCOMPARE(f.state.FailFlag, 0);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("VVR"));
    }
};

MIRELO_TEST_MAIN(TestFrmComLimit)

#include "test_frmcomlimit.moc"
