#include "devicefixture.h"
#include "testmain.h"
#include "windowparts.h"

#include <QElapsedTimer>

using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::SeenBox;

// The read command on a port left open after the port dialog found no kit, with the kit still
// silent: the read waits out its 5 s for real.
class TestReadCommandLimit : public QObject
{
    Q_OBJECT

private slots:
    // The grid shows the table again, unchanged by the read, so an edit not yet in the table is
    // gone; the failure texts say so.
    void readTimesOutOnAPortWithoutAKit()
    {
        DeviceFixture f;
        QVERIFY(f.startKit({QStringLiteral("--silent")}));
        QPointer<PortDialog> dialog;
        f.answerPortDialog("okButton", [&](PortDialog* shown) { dialog = shown; });
        // The dialog stays after the kit-missing box: CANCEL then.
        f.answerBox(nullptr, [&] { portParts(*dialog).cancelButton->click(); });
        parts(*f.main).portCheckAction->trigger();
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes.first().text, test::kitMissingText);
        QVERIFY(f.com.isOpen());

        const QByteArray before = f.tableBytes();
        const QStringList gridBefore = f.gridTexts();
        f.grid.setCurrentCell(10, 2);
        f.grid.keyPress('9');
        QVERIFY(f.gridTexts() != gridBefore);

        SeenBox box;
        f.answerBox(&box);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.runCommand([&] { parts(*f.main).readButton->click(); }));
        const qint64 elapsedNs = clock.nsecsElapsed();
        QVERIFY2(elapsedNs > 5000000000, qPrintable(QString::number(elapsedNs)));
        QVERIFY2(elapsedNs < 6500000000, qPrintable(QString::number(elapsedNs)));
        QCOMPARE(box.title, test::infoTitle);
        QCOMPARE(box.text, QStringLiteral("データの読出しに失敗しました。\r"
                                          "ステップ 1 の LED1 で止まりました"
                                          "（5 秒以内に応答がありませんでした）。"));
        QCOMPARE(f.panel(), QStringLiteral("読出し失敗"));
        QCOMPARE(f.tableBytes(), before);
        QCOMPARE(f.gridTexts(), gridBefore);
        QVERIFY(f.com.isOpen());
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.received(), QByteArray("VR"));
    }
};

MIRELO_TEST_MAIN(TestReadCommandLimit)

#include "test_readcommandlimit.moc"
