// The port dialog's 検出: virtual kits behind COM numbers (through MIRELO_COMn) and on devices
// of the dialog's adapter list, which the test gives; never the machine's own devices.

#include "kitprobe.h"
#include "linefailuredescription.h"
#include "serialadapters.h"
#include "devicefixture.h"
#include "testmain.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using mirelo::test::portParts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::KitSim;

namespace {

void mapPort(int n, const QString& device)
{
    qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData(),
            device.toLocal8Bit());
}

QString missingDevice(int n)
{
    return test::testHome() + QStringLiteral("/no-such-tty%1").arg(n);
}

// Every COM number not given stands for a device that is not there.
void mapRest(const QList<int>& given)
{
    for (int n = 1; n <= 4; ++n) {
        if (!given.contains(n)) {
            mapPort(n, missingDevice(n));
        }
    }
}

SerialAdapterLister listOf(const QStringList& devices)
{
    return [devices] {
        QList<SerialAdapter> adapters;
        for (const QString& device : devices) {
            SerialAdapter adapter;
            adapter.device = device;
            adapters << adapter;
        }
        return adapters;
    };
}

template <typename T> T* child(const PortDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// 検出 pressed as the user presses it, and the event loop until the search is over; the number
// of kits found, -1 when it did not end.
int detect(PortDialog& dialog)
{
    QSignalSpy finished(&dialog, &PortDialog::detectionFinished);
    QTest::mouseClick(child<QPushButton>(dialog, "detectButton"), Qt::LeftButton);
    if (!finished.wait(30000)) {
        return -1;
    }
    return finished.first().first().toInt();
}

std::unique_ptr<KitSim> startKit(const QStringList& options = {})
{
    auto kit = std::make_unique<KitSim>();
    if (!kit->start(options)) {
        qWarning("%s", qPrintable(kit->errorString()));
        return nullptr;
    }
    return kit;
}

} // namespace

class TestPortDetection : public QObject
{
    Q_OBJECT

private slots:
    void oneKitBehindACom();
    void severalKits();
    void theOfferNeverTakesAKitsNumber();
    void kitOnADeviceWithoutANumber_data();
    void kitOnADeviceWithoutANumber();
    void noKit();
    void closingTheDialogGivesTheSearchUp();
    void toolTipsFollowTheDevices();
};

// The kit is found on COM3, which is selected; the dialog stays usable while it looks, and OK
// then opens COM3 as ever.
void TestPortDetection::oneKitBehindACom()
{
    DeviceFixture f;
    QVERIFY(f.startKit({}, 3));
    mapRest({3});
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({}));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QSignalSpy finished(&dialog, &PortDialog::detectionFinished);
    QTest::mouseClick(child<QPushButton>(dialog, "detectButton"), Qt::LeftButton);
    QVERIFY(dialog.isDetecting());
    QCOMPARE(portParts(dialog).infoLabel->text(), QStringLiteral("キットを探しています…"));
    QVERIFY(portParts(dialog).infoLabel->isVisible());
    // Usable meanwhile: an option can be chosen; OK waits for the search.
    QTest::mouseClick(portParts(dialog).com2Option, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(portParts(dialog).com2Option->isChecked());
    QVERIFY(!portParts(dialog).okButton->isEnabled());
    QVERIFY(f.gate.isBusy());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toInt(), 1);

    QVERIFY(portParts(dialog).com3Option->isChecked());
    QCOMPARE(portParts(dialog).infoLabel->text(),
             QStringLiteral("COM3 にキットが見つかりました（KITSIM V1.00）"));
    QVERIFY(!child<QPushButton>(dialog, "assignButton")->isVisible());
    QVERIFY(portParts(dialog).okButton->isEnabled());
    QCOMPARE(dialog.focusWidget(), portParts(dialog).okButton);
    QVERIFY(!f.gate.isBusy());
    QVERIFY(!f.com.isOpen());

    QVERIFY(DeviceFixture::clickOk(dialog));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.com.portNumber(), 3);
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.received(), QByteArray("VV"));
}

// The first is selected and the label lists them all, a kit without a COM number included.
void TestPortDetection::severalKits()
{
    DeviceFixture f;
    QVERIFY(f.startKit({"--firmware", "KIT-FOUR 1.0"}, 4));
    const std::unique_ptr<KitSim> second = startKit({"--firmware", "KIT-TWO  2.0"});
    const std::unique_ptr<KitSim> loose = startKit();
    QVERIFY(second && loose);
    mapPort(2, second->devicePath());
    mapRest({2, 4});
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({loose->devicePath()}));
    dialog.open();
    QCOMPARE(detect(dialog), 3);
    QVERIFY(portParts(dialog).com2Option->isChecked());
    QCOMPARE(portParts(dialog).infoLabel->text(),
             QStringLiteral("キットが 3 台見つかりました。\nCOM2（KIT-TWO  2.0）\nCOM4（KIT-FOUR "
                            "1.0）\n%1（KITSIM V1.00、COM番号に割り当てられていません）")
                 .arg(loose->devicePath()));
    // The one without a number can be given one, never one another kit answers behind: the
    // first that holds none, or the one selected when it holds none.
    auto* assign = child<QPushButton>(dialog, "assignButton");
    QCOMPARE(assign->text(), QStringLiteral("COM1 に割り当てる"));
    QVERIFY(assign->isVisible());
    QTest::mouseClick(portParts(dialog).com3Option, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(assign->text(), QStringLiteral("COM3 に割り当てる"));
    QTest::mouseClick(portParts(dialog).com4Option, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(assign->text(), QStringLiteral("COM1 に割り当てる"));
}

// A kit behind COM1 and another on a device without a number: the offer is COM2, and taking
// it leaves COM1 to its kit.
void TestPortDetection::theOfferNeverTakesAKitsNumber()
{
    DeviceFixture f;
    QVERIFY(f.startKit({}, 1));
    const std::unique_ptr<KitSim> loose = startKit({"--firmware", "KIT-LOOSE1.0"});
    QVERIFY(loose);
    mapRest({1});
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({loose->devicePath()}));
    dialog.open();
    QCOMPARE(detect(dialog), 2);
    QVERIFY(portParts(dialog).com1Option->isChecked());
    auto* assign = child<QPushButton>(dialog, "assignButton");
    QVERIFY(assign->isVisible());
    QCOMPARE(assign->text(), QStringLiteral("COM2 に割り当てる"));
    QTest::mouseClick(assign, Qt::LeftButton);
    QCOMPARE(f.com.portMapping().devicePath(2), loose->devicePath());
    QCOMPARE(f.com.portMapping().devicePath(1), f.kit.devicePath());
}

void TestPortDetection::kitOnADeviceWithoutANumber_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("for this run") << false;
    QTest::newRow("remembered in the settings") << true;
}

// Found on a device no COM number stands for: the label says so, and the selected number can be
// given to it, for this run or, with 記憶する, in the settings' [Ports] too; OK then uses it.
void TestPortDetection::kitOnADeviceWithoutANumber()
{
    QFETCH(bool, remember);
    DeviceFixture f;
    QVERIFY(f.kit.start());
    mapRest({});
    QSettings settings;
    settings.remove(QStringLiteral("Ports"));
    settings.setValue(QStringLiteral("Settings/OPEN_DIR"), QStringLiteral("/patterns"));
    settings.sync();

    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({f.kit.devicePath()}));
    dialog.open();
    QCOMPARE(detect(dialog), 1);
    QCOMPARE(portParts(dialog).infoLabel->text(),
             QStringLiteral("キットが見つかりました: %1（COM番号に割り当てられていません）")
                 .arg(f.kit.devicePath()));
    QVERIFY(portParts(dialog).com1Option->isChecked());
    auto* assign = child<QPushButton>(dialog, "assignButton");
    auto* rememberBox = child<QCheckBox>(dialog, "rememberBox");
    QVERIFY(assign->isVisible() && rememberBox->isVisible());
    QCOMPARE(assign->text(), QStringLiteral("COM1 に割り当てる"));
    QCOMPARE(rememberBox->text(), QStringLiteral("記憶する"));
    // The button gives the number selected.
    QTest::mouseClick(portParts(dialog).com2Option, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(assign->text(), QStringLiteral("COM2 に割り当てる"));
    if (remember) {
        QTest::mouseClick(rememberBox, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(rememberBox->isChecked());
    }
    QTest::mouseClick(assign, Qt::LeftButton);

    QCOMPARE(f.com.portMapping().devicePath(2), f.kit.devicePath());
    QVERIFY(!assign->isVisible());
    QCOMPARE(dialog.focusWidget(), portParts(dialog).okButton);
    QVERIFY(portParts(dialog).infoLabel->text().startsWith(
        QStringLiteral("COM2 に %1 を割り当てました。").arg(f.kit.devicePath())));
    QVERIFY(portParts(dialog).com2Option->toolTip().startsWith(
        QStringLiteral("COM2: %1（接続されています）").arg(f.kit.devicePath())));
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Ports/COM2")).toString(),
             remember ? f.kit.devicePath() : QString());
    // Nothing else of the settings changes.
    QCOMPARE(settings.value(QStringLiteral("Settings/OPEN_DIR")).toString(),
             QStringLiteral("/patterns"));
    QCOMPARE(settings.childGroups().contains(QStringLiteral("Ports")), remember);

    QVERIFY(DeviceFixture::clickOk(dialog));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.com.devicePath(), f.kit.devicePath());
    QCOMPARE(f.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
}

// No kit: the label says so and what was there, and why each is not one; a device another
// program holds is never asked.
void TestPortDetection::noKit()
{
    DeviceFixture f;
    QVERIFY(f.startKit({"--silent"}, 1));
    const std::unique_ptr<KitSim> held = startKit();
    QVERIFY(held);
    SerialLine holder;
    QVERIFY(holder.setDevice(held->devicePath()));
    QVERIFY(openKitLine(holder).isEmpty());
    mapPort(3, held->devicePath());
    mapRest({1, 3});
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({missingDevice(9)}));
    dialog.open();
    QCOMPARE(detect(dialog), 0);
    QCOMPARE(portParts(dialog).infoLabel->text(),
             QStringLiteral(
                 "キットが見つかりません。\n見つかったデバイス:\nCOM1（%1）: 応答がありません\n"
                 "COM3（%2）: ほかのプログラムが使用中です")
                 .arg(f.kit.devicePath(), held->devicePath()));
    QVERIFY(portParts(dialog).com1Option->isChecked());
    QVERIFY(!child<QPushButton>(dialog, "assignButton")->isVisible());
    QVERIFY(held->stop());
    QCOMPARE(held->received(), QByteArray());

    // Nothing there at all.
    mapRest({});
    QCOMPARE(detect(dialog), 0);
    QCOMPARE(portParts(dialog).infoLabel->text(),
             QStringLiteral("キットが見つかりません。\nシリアルデバイスが見つかりません。"));
}

// CANCEL while the search runs: the dialog closes at once and every port it opened is free.
void TestPortDetection::closingTheDialogGivesTheSearchUp()
{
    DeviceFixture f;
    QVERIFY(f.startKit({"--silent"}, 1));
    mapRest({1});
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister(listOf({}));
    QSignalSpy finished(&dialog, &PortDialog::detectionFinished);
    dialog.open();
    QTest::mouseClick(child<QPushButton>(dialog, "detectButton"), Qt::LeftButton);
    QVERIFY(dialog.isDetecting());
    QTest::mouseClick(portParts(dialog).cancelButton, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isDetecting());
    QVERIFY(!f.gate.isBusy());
    SerialLine line;
    QVERIFY(line.setDevice(f.kit.devicePath()));
    QVERIFY2(openKitLine(line).isEmpty(), qPrintable(test::describe(line.lastFailure())));
    QVERIFY(finished.isEmpty());
}

// Each option names its device, whether it is there and what the system says of the adapter;
// while the dialog shows, that follows an adapter plugged in and pulled out, and nothing is
// looked at once it is closed.
void TestPortDetection::toolTipsFollowTheDevices()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyUSB7"));
    DeviceFixture f;
    mapPort(1, device);
    mapRest({1});
    int looks = 0;
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.setAdapterLister([&] {
        ++looks;
        SerialAdapter adapter;
        adapter.device = device;
        adapter.description = QStringLiteral("FT232R USB UART");
        adapter.manufacturer = QStringLiteral("FTDI");
        adapter.hasUsbIds = true;
        adapter.vendorId = 0x0403;
        adapter.productId = 0x6001;
        return QList<SerialAdapter>{adapter};
    });
    const QString absent = QStringLiteral("COM1: %1（接続されていません）").arg(device);
    const QString present =
        QStringLiteral("COM1: %1（接続されています）\nFT232R USB UART、FTDI、USB 0403:6001")
            .arg(device);
    QCOMPARE(portParts(dialog).com1Option->toolTip(), absent);
    QCOMPARE(portParts(dialog).com2Option->toolTip(),
             QStringLiteral("COM2: %1（接続されていません）").arg(missingDevice(2)));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Plugged in.
    QFile plugged(device);
    QVERIFY(plugged.open(QIODevice::WriteOnly));
    plugged.close();
    QTRY_COMPARE_WITH_TIMEOUT(portParts(dialog).com1Option->toolTip(), present, 10000);
    QCOMPARE(portParts(dialog).com1Option->accessibleDescription(), present);
    // Pulled out.
    QVERIFY(QFile::remove(device));
    QTRY_COMPARE_WITH_TIMEOUT(portParts(dialog).com1Option->toolTip(), absent, 10000);

    dialog.hide();
    const int looked = looks;
    auto* timer = dialog.findChild<QTimer*>(QStringLiteral("portLookTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    QCoreApplication::processEvents();
    QCOMPARE(looks, looked);
}

MIRELO_TEST_MAIN(TestPortDetection)

#include "test_portdetection.moc"
