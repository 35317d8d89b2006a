#include "devicefixture.h"
#include "testmain.h"
#include "windowparts.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::SeenBox;

// The port dialog with a kit that does not answer within the firmware query's 1 s, waited out
// for real.
class TestPortDialogLimit : public QObject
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
        PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
        dialog.open();
        QSignalSpy openChanges(&f.com, &SerialLine::portOpenChanged);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            SeenBox box;
            f.answerBox(&box);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!DeviceFixture::clickOk(dialog));
            const qint64 elapsedNs = clock.nsecsElapsed();
            QVERIFY2(elapsedNs > 1000000000, qPrintable(QString::number(elapsedNs)));
            QVERIFY2(elapsedNs < 2000000000, qPrintable(QString::number(elapsedNs)));
            QCOMPARE(f.boxes.size(), attempt);
            QCOMPARE(box.title, test::portFailureTitle);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.text, test::kitMissingText);
            QVERIFY(box.details.isEmpty());
            QCOMPARE(f.panel(), QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗"));
            QVERIFY(f.com.isOpen());
            QVERIFY(dialog.isVisible());
            QVERIFY(portParts(dialog).okButton->isEnabled());
        }
        // Opened, then closed and opened again by the second OK.
        QCOMPARE(openChanges.count(), 3);
        QCOMPARE(openChanges.at(1).at(0).toBool(), false);

        portParts(dialog).cancelButton->click();
        QVERIFY(!dialog.isVisible());
        QVERIFY(f.com.isOpen());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        SeenBox box;
        f.answerBox(&box);
        QVERIFY(f.runCommand([&] { parts(*f.main).readButton->click(); }));
        QCOMPARE(box.text, QStringLiteral("データの読出が完了しました。"));
        QCOMPARE(f.panel(), QStringLiteral("読出し完了"));
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("VVR"));
    }
};

MIRELO_TEST_MAIN(TestPortDialogLimit)

#include "test_portdialoglimit.moc"
