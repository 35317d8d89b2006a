/*
 * Checks the dialog that picks a COM port from the outside: its look, then what OK, CANCEL and
 * failures leave behind. A test builds a DeviceFixture and usually puts a simulated kit behind a
 * COM number before it makes the dialog, which closes an open port as it is constructed. It then
 * clicks as a user would and reads the results from the shared line, the gate, the status panel,
 * the recorded message boxes and the bytes the kit received. The program also serves as its own
 * child process, for the one test that needs another user's rights.
 */
#include "statusbar.h"
#include "fonts.h"
#include "twips.h"
#include "portaccess.h"
#include "devicefixture.h"
#include "duringexchange.h"
#include "testmain.h"
#include "unprivileged.h"
#include "windowparts.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::SeenBox;

namespace {

// The text the box must show, to the letter: the line break in it is a carriage return, not a
// newline.
QString openFailureText(int port)
{
    return QStringLiteral(u"COM%1のオープンに失敗しました。\r再度、ポート番号を設定してください。")
        .arg(port);
}

// Runs as another user: tries to open argv[2] as COM1 and prints the details the open-failure
// box would show.
int detailsAsChild(int argc, char** argv)
{
    // argv[1] is the "--child" switch and argv[2] the device. The exit codes differ so that the
    // parent can tell a wrong call (2) from a device that opened after all (1) and the expected
    // refusal (0).
    if (argc < 3) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    // No port number is set on the line below, so the variable for COM1 is the one that must carry
    // the device, and it has to be set before the line is opened.
    qputenv("MIRELO_COM1", argv[2]);
    SerialLine com;
    if (com.setOpen(true)) {
        std::puts("opened");
        return 1;
    }
    // Written as UTF-8 whatever the locale, because the parent decodes it as UTF-8; the newline
    // that puts adds is trimmed there.
    std::puts(openFailureDetails(com.devicePath(), {com.lastFailure()}).toUtf8().constData());
    return 0;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot that bears its name, so a row gets a
// fresh fixture and dialog.
class TestPortDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void dialogItself();
    void optionClickMovesFocusToOk();
    void loadClosesAnOpenPort();
    void okOpensThePortAndFindsTheKit_data();
    void okOpensThePortAndFindsTheKit();
    void openFailure_data();
    void openFailure();
    void lineErrorDuringTheQueryIsNoKit_data();
    void lineErrorDuringTheQueryIsNoKit();
    void permissionRefusalNamesTheGroup_data();
    void permissionRefusalNamesTheGroup();
    void cancelAndCloseBox_data();
    void cancelAndCloseBox();
    void nothingElseStartsWhileTheKitIsAsked();
};

void TestPortDialog::layout_data()
{
    // The object name by which the control is looked up in the dialog. For the options its last
    // character is also the port number, which layout() relies on.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("drawn"); // the least it gets, in twips
    QTest::addColumn<QString>("text");
    // The text is compared with the title of a group box and with the text of a button or label,
    // so one column serves all the kinds of control.
    QTest::newRow("portGroup") << "portGroup" << QSize(2445, 1320) << QStringLiteral("通信ポート");
    QTest::newRow("portOption1") << "portOption1" << QSize(960, 195) << "COM1";
    QTest::newRow("portOption2") << "portOption2" << QSize(960, 195) << "COM2";
    QTest::newRow("portOption3") << "portOption3" << QSize(960, 195) << "COM3";
    QTest::newRow("portOption4") << "portOption4" << QSize(960, 195) << "COM4";
    QTest::newRow("okButton") << "okButton" << QSize(1005, 330) << "OK";
    QTest::newRow("cancelButton") << "cancelButton" << QSize(1005, 330) << "CANCEL";
    QTest::newRow("detectButton") << "detectButton" << QSize(1005, 330)
                                  << QStringLiteral("検出(&D)");
    QTest::newRow("frameLabel") << "frameLabel" << QSize(3360, 2055) << "";
}

void TestPortDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QSize, drawn);
    QFETCH(QString, text);
    DeviceFixture f;
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.show();
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // Only a lower bound: a control may grow beyond its drawn size where the font needs more room.
    // The message gives the size found, in pixels.
    QVERIFY2(control->width() >= twips(drawn.width()) && control->height() >= twips(drawn.height()),
             qPrintable(QStringLiteral("%1x%2").arg(control->width()).arg(control->height())));
    // Radio buttons and push buttons both come in here, as both derive from QAbstractButton. Its
    // text() keeps the mnemonic's ampersand, hence "検出(&D)" in the row.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        QCOMPARE(frame->title(), text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    }
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        QCOMPARE(option->parentWidget(), portParts(dialog).portGroup);
        QCOMPARE(option->font().family(), proportionalFontName());
        QCOMPARE(option->font().pointSize(), 9);
        QVERIFY(option->font().bold());
        // The tool tip tells which device stands behind the number.
        const int port = name.right(1).toInt();
        QVERIFY2(option->toolTip().contains(f.com.portMapping().devicePath(port)),
                 qPrintable(option->toolTip()));
        // Nothing has been clicked yet, so COM1 alone must be checked: true is expected for port 1
        // and false for 2 to 4.
        QCOMPARE(option->isChecked(), port == 1);
        // One below the other, inside the frame.
        QVERIFY(portParts(dialog).portGroup->rect().contains(option->geometry()));
        if (port > 1) {
            const QWidget* above = portParts(dialog).option(port - 1);
            QCOMPARE(option->x(), above->x());
            // A step of 270 twips leaves 75 between two options that have the least height of 195.
            QVERIFY(option->y() - above->y() >= twips(270));
        }
    }
    if (control == portParts(dialog).okButton || control == portParts(dialog).cancelButton) {
        // Side by side below the frame, OK first.
        QVERIFY(control->y() > portParts(dialog).portGroup->geometry().bottom());
        // The two positions can be compared directly only while both buttons have the same parent;
        // for the 検出 button below they are first mapped to the dialog.
        QCOMPARE(portParts(dialog).okButton->y(), portParts(dialog).cancelButton->y());
        QVERIFY(portParts(dialog).okButton->geometry().right() <
                portParts(dialog).cancelButton->x());
    }
    if (name == QLatin1String("detectButton")) {
        // Below OK, at its left edge.
        const QPoint at = control->mapTo(&dialog, QPoint());
        const QRect ok(portParts(dialog).okButton->mapTo(&dialog, QPoint()),
                       portParts(dialog).okButton->size());
        QVERIFY(at.y() > ok.bottom());
        QCOMPARE(at.x(), ok.x());
    }
    if (control == portParts(dialog).frameLabel) {
        // Around the whole dialog.
        QCOMPARE(control->geometry(), dialog.rect());
    }
    QVERIFY(control->isVisible());
    // The info label has nothing to say until 検出 has run.
    QVERIFY(!portParts(dialog).infoLabel->isVisible());
}

void TestPortDialog::dialogItself()
{
    DeviceFixture f;
    // The tool tips follow the machine's settings for each port.
    qputenv("MIRELO_COM3", "/dev/ttyKit3");
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("COM Port Select"));
    // Its drawn size, with the row of 検出 below it, a little more where the font needs it; the
    // user cannot resize it.
    QVERIFY(dialog.width() >= twips(3375) && dialog.width() <= twips(3375) * 11 / 10);
    // The least is 2085 + 330 = 2415 twips. The most is 2490 twips turned into pixels and then a
    // fifth more; multiplying by 12 before dividing by 10 keeps the integer division from losing
    // that fifth.
    QVERIFY(dialog.height() >= twips(2085 + 330) &&
            dialog.height() <= twips(2085 + 330 + 75) * 12 / 10);
    // Equal least and greatest sizes are what keeps the window from being resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.parentWidget(), f.main.get());
    QVERIFY(portParts(dialog).okButton->isDefault());
    QCOMPARE(portParts(dialog).frameLabel->frameShape(), QFrame::Box);
    QVERIFY(portParts(dialog).com3Option->toolTip().contains(QStringLiteral("/dev/ttyKit3")));
    QVERIFY(portParts(dialog).com3Option->accessibleDescription().contains(
        QStringLiteral("/dev/ttyKit3")));
    // Over the main window, not in the middle of the screen.
    f.main->move(40, 60);
    // The place is checked on a new showing, after the main window has moved. The comparison is
    // retried because a window system may place the frame only some time after show().
    dialog.hide();
    dialog.show();
    QTRY_COMPARE(dialog.frameGeometry().center(), f.main->frameGeometry().center());
    // Without this the check above would prove nothing if the main window happened to lie in the
    // middle of the screen.
    QVERIFY(dialog.frameGeometry().center() != dialog.screen()->geometry().center());
}

void TestPortDialog::optionClickMovesFocusToOk()
{
    DeviceFixture f;
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // COM1 is checked at the start, so with the order 3, 1, 4, 2 each click changes the selection
    // and none falls on an option already checked.
    for (int port : {3, 1, 4, 2}) {
        // Takes the focus away from OK before each click; otherwise the focus left there by the
        // round before would let the next one pass.
        portParts(dialog).cancelButton->setFocus();
        // The point near the corner is given because a radio button reacts only within its own
        // click area, which need not reach the middle of a wide one.
        QTest::mouseClick(portParts(dialog).option(port), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(portParts(dialog).option(port)->isChecked());
        QCOMPARE(dialog.focusWidget(), portParts(dialog).okButton);
    }
}

// Every showing closes an open port first and starts with COM1, whatever was used before.
void TestPortDialog::loadClosesAnOpenPort()
{
    DeviceFixture f;
    QVERIFY(f.startKit({}, 3));
    QVERIFY(f.connectPort(3));
    QCOMPARE(f.com.portNumber(), 3);
    // Constructing the dialog is enough to close the port; it is not shown in this test.
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    QVERIFY(!f.com.isOpen());
    QVERIFY(portParts(dialog).com1Option->isChecked());
    QVERIFY(!portParts(dialog).com3Option->isChecked());
    // isVisible() would be false for both parts as the dialog is hidden. isVisibleTo() asks
    // whether they would show if the dialog did.
    QVERIFY(portParts(dialog).portGroup->isVisibleTo(&dialog));
    QVERIFY(!portParts(dialog).infoLabel->isVisibleTo(&dialog));
}

void TestPortDialog::okOpensThePortAndFindsTheKit_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("COM1") << 1 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM2") << 2 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM3") << 3 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    // "KITSIM V1.00" is 6 + 1 + 5 = 12 characters, so the longer text must leave the same panel as
    // the other rows.
    QTest::newRow("COM4, a kit with a longer text: its first 12 characters")
        << 4 << QStringList{QStringLiteral("--long-firmware")}
        << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM1, a kit paced at 19200 baud")
        << 1 << QStringList{QStringLiteral("--baud"), QStringLiteral("19200")}
        << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
}

void TestPortDialog::okOpensThePortAndFindsTheKit()
{
    QFETCH(int, port);
    QFETCH(QStringList, options);
    QFETCH(QString, firmware);
    DeviceFixture f;
    QVERIFY(f.startKit(options, port));
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    // open() returns at once, unlike exec(), so the test can go on clicking while the dialog
    // shows.
    dialog.open();
    portParts(dialog).option(port)->click();
    QVERIFY(DeviceFixture::clickOk(dialog));

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(f.boxes.isEmpty());
    QCOMPARE(f.panel(), firmware);
    QVERIFY(f.com.isOpen());
    QCOMPARE(f.com.portNumber(), port);
    // The kit's line: 19200 baud, 8N1, no flow control, RTS on.
    const LineSettings settings = f.com.lineSettings();
    QCOMPARE(settings.baud, 19200);
    QCOMPARE(settings.parity, QSerialPort::NoParity);
    QCOMPARE(settings.dataBits, QSerialPort::Data8);
    QCOMPARE(settings.stopBits, QSerialPort::OneStop);
    QCOMPARE(settings.flowControl, QSerialPort::NoFlowControl);
    QVERIFY(settings.requestToSend);
    QVERIFY(!f.gate.isBusy());
    QVERIFY(!parts(*f.main).statusPanels->progressBar()->isVisible());
    // The override cursors form a stack, and a null pointer means it is empty: the busy cursor was
    // taken off as often as it was put on.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(f.kit.stop());
    // Exactly one "V": OK asks the kit once, and nothing else is written to the line.
    QCOMPARE(f.kit.received(), QByteArray("V"));
}

void TestPortDialog::openFailure_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("kind");
    QTest::newRow("COM4: no such device") << 4 << QStringLiteral("absent");
    QTest::newRow("COM2: not a serial device") << 2 << QStringLiteral("file");
    QTest::newRow("COM3: held by another program") << 3 << QStringLiteral("busy");
    // The port open on COM2 must not survive the failure: afterwards the line is closed and its
    // number is the 1 that was chosen.
    QTest::newRow("COM1: no such device, and the port was open on COM2")
        << 1 << QStringLiteral("absent, was open");
}

void TestPortDialog::openFailure()
{
    QFETCH(int, port);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    DeviceFixture f;
    // Declared outside the branches so that in the "busy" row it keeps the device open until the
    // test ends.
    SerialLine holder;
    // Nothing has this name in the new temporary directory, so both "absent" rows need no more
    // than this path and the ENOENT text.
    QString device = dir.filePath(QStringLiteral("ttyNothing"));
    // The expected reason comes from strerror, as the system words it in the current locale, and
    // not from a fixed English text.
    QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    if (kind == QLatin1String("file")) {
        // The file object goes out of scope with the branch and leaves an ordinary empty file, on
        // which terminal calls fail with ENOTTY.
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        reason = QString::fromLocal8Bit(std::strerror(ENOTTY));
    } else if (kind == QLatin1String("busy")) {
        // The kit stands behind COM4, where the holder opens it. Further down COM3 is mapped to
        // the same device, so the dialog meets a device already in use under another number.
        QVERIFY(f.startKit({}, 4));
        device = f.kit.devicePath();
        QVERIFY(holder.setPortNumber(4));
        QVERIFY(holder.setOpen(true));
        reason = QString::fromLocal8Bit(std::strerror(EBUSY));
    } else if (kind == QLatin1String("absent, was open")) {
        QVERIFY(f.startKit({}, 2));
        QVERIFY(f.connectPort(2));
    }
    // Set after the branches, which may replace the path, and before OK is clicked.
    qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(port)).constData(),
            device.toLocal8Bit());

    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.open();
    portParts(dialog).option(port)->click();
    SeenBox box;
    // The answer is arranged before the click that brings the box up, and what the box showed is
    // kept in "box" for the checks below.
    f.answerBox(&box);
    QVERIFY(!DeviceFixture::clickOk(dialog));

    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(box.title, test::portFailureTitle);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, openFailureText(port));
    // The details say which device it was and why the system refused it.
    QVERIFY2(box.details.startsWith(QStringLiteral("デバイス: ") + device + QLatin1Char('\n')),
             qPrintable(box.details));
    QVERIFY2(box.details.contains(reason), qPrintable(box.details));
    // The advice to log out and in again belongs to a refusal for lack of rights; none of these
    // rows is one.
    QVERIFY2(!box.details.contains(QStringLiteral("ログアウト")), qPrintable(box.details));
    QVERIFY(!f.com.isOpen());
    // The chosen number stays on the line even though opening it failed.
    QCOMPARE(f.com.portNumber(), port);
    // The dialog stays for another choice.
    QVERIFY(dialog.isVisible());
    QVERIFY(portParts(dialog).okButton->isEnabled());
    QVERIFY(!f.gate.isBusy());
}

void TestPortDialog::lineErrorDuringTheQueryIsNoKit_data()
{
    QTest::addColumn<int>("bytesBefore");
    // Both rows stop short of the 12 bytes of a full text: with 0 nothing has arrived, with 5 a
    // part that must not pass for an answer.
    QTest::newRow("the kit hangs up at once") << 0;
    QTest::newRow("the kit hangs up after 5 bytes of its text") << 5;
}

// The line fails while the kit is asked for its text (the adapter pulled, the kit gone): that is
// a kit that did not answer, never a check that passed; the box's details say what the system
// reported.
void TestPortDialog::lineErrorDuringTheQueryIsNoKit()
{
    QFETCH(int, bytesBefore);
    DeviceFixture f;
    QVERIFY(f.startKit({QStringLiteral("--hangup-at"), QString::number(bytesBefore)}));
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    // No option is clicked, so OK takes COM1, which is checked from the start.
    dialog.open();
    SeenBox box;
    f.answerBox(&box);
    QVERIFY(!DeviceFixture::clickOk(dialog));

    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(box.title, test::portFailureTitle);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, test::kitMissingText);
    QVERIFY2(box.details.startsWith(QStringLiteral("デバイス: ") + f.kit.devicePath() +
                                    QStringLiteral("\n理由: ")),
             qPrintable(box.details));
    // Either of the two Qt error names is accepted for the hang-up.
    QVERIFY2(box.details.contains(QStringLiteral("ResourceError")) ||
                 box.details.contains(QStringLiteral("ReadError")),
             qPrintable(box.details));
    QCOMPARE(f.panel(), QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    // Opening succeeded here, so the dialog has to close the port itself once the query has
    // failed.
    QVERIFY(!f.com.isOpen());
    QVERIFY(!f.gate.isBusy());
}

void TestPortDialog::permissionRefusalNamesTheGroup_data()
{
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<bool>("advice");
    // Mode 0660 lets the group read and write, so joining it would help. With 0600 the group has
    // no rights either, and the details must not advise joining it.
    QTest::newRow("the group may use it: join it") << mode_t(0660) << true;
    QTest::newRow("only its owner may use it") << mode_t(0600) << false;
}

// The usual reason a serial device cannot be opened on Linux: it belongs to a group the user is
// not in. The details name the group, how to join it and that a new login is needed.
void TestPortDialog::permissionRefusalNamesTheGroup()
{
    QFETCH(mode_t, mode);
    QFETCH(bool, advice);
    // Only root may give a file to any owner and group, and only root can start the child as
    // another user.
    if (::geteuid() != 0) {
        QSKIP("giving the device to a group the test user is not in needs root");
    }
    // getgrnam returns a pointer to storage that a later call may overwrite, so the group's id is
    // used soon after.
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) {
        QSKIP("this system has no group \"dialout\"");
    }
    test::KitSim kit;
    QVERIFY2(kit.start(), qPrintable(kit.errorString()));
    const QByteArray path = QFile::encodeName(kit.terminalPath());
    // The device now belongs to root and the group dialout. Neither mode gives others any rights,
    // so a user outside the group is refused in both rows.
    QVERIFY(::chown(path.constData(), 0, dialout->gr_gid) == 0);
    QVERIFY(::chmod(path.constData(), mode) == 0);

    // Starts this same program again, without root's rights; there detailsAsChild tries the device
    // and prints the details.
    const test::UnprivilegedRun run = test::runUnprivileged(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kit.terminalPath()});
    if (!run.ran) {
        QSKIP(qPrintable(run.whyNot));
    }
    // By the shell's convention 126 means found but not executable and 127 not found. Neither says
    // anything about the dialog, so the test is skipped and does not fail.
    if (run.exitCode == 126 || run.exitCode == 127) {
        QSKIP("an ordinary user cannot run the test program from where it was built");
    }
    const QString details = QString::fromUtf8(run.output).trimmed();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(details.startsWith(QStringLiteral("デバイス: ") + kit.terminalPath()),
             qPrintable(details));
    QVERIFY2(details.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(details));
    // The three pieces of advice come together or not at all. The plain statement that the rights
    // are missing stands in their place, hence the negation in the last check.
    QCOMPARE(details.contains(QStringLiteral("グループ「dialout」に参加")), advice);
    QCOMPARE(details.contains(QStringLiteral("usermod -aG dialout nobody")), advice);
    QCOMPARE(details.contains(QStringLiteral("ログアウトしてから再度ログイン")), advice);
    QCOMPARE(details.contains(QStringLiteral("権限がありません")), !advice);
}

void TestPortDialog::cancelAndCloseBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("CANCEL") << QStringLiteral("cancel");
    QTest::newRow("the close box") << QStringLiteral("close");
    QTest::newRow("Esc") << QStringLiteral("escape");
}

void TestPortDialog::cancelAndCloseBox()
{
    QFETCH(QString, how);
    DeviceFixture f;
    // A kit does stand behind the number chosen below, so that an opening or a query by mistake
    // would show in what it received.
    QVERIFY(f.startKit({}, 2));
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    portParts(dialog).com2Option->click();
    if (how == QLatin1String("cancel")) {
        portParts(dialog).cancelButton->click();
    } else if (how == QLatin1String("close")) {
        QVERIFY(dialog.close());
    } else {
        // QDialog turns Esc into reject(), so all three ways must end as Rejected with the port
        // closed.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!f.com.isOpen());
    QVERIFY(f.boxes.isEmpty());
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.received(), QByteArray());
}

// While OK waits for the kit, the event loop runs: the dialog's buttons, its close box and the
// main window's commands must not start anything on the line meanwhile. The status bar shows
// the query's progress, the cursor that the program is busy.
void TestPortDialog::nothingElseStartsWhileTheKitIsAsked()
{
    DeviceFixture f;
    // 150 baud: "V" and the 12 bytes take about 0.87 s.
    QVERIFY(f.startKit({QStringLiteral("--baud"), QStringLiteral("150")}));
    PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Made after the dialog, so a closing of the port by the constructor is not counted.
    QSignalSpy openChanges(&f.com, &SerialLine::portOpenChanged);

    // The three flags start true and are combined with each run, so a single bad run leaves them
    // false for good. With no run they would stay true, which is why the number of runs is checked
    // as well.
    bool sawBusy = true;
    bool sawDisabled = true;
    bool sawCursor = true;
    // Stays at -1 if the progress bar is never seen, so the comparison with 12 also proves that it
    // was shown.
    int progressMaximum = -1;
    // In 8N1 a byte takes 10 bits on the line, so the 13 bytes of question and answer are 130
    // bits; at 150 baud that is 130 / 150 = 0.87 s, which leaves time for this to run during the
    // query.
    test::DuringExchange during(f.com, *f.protocol, [&] {
        sawBusy = sawBusy && f.gate.isBusy() && dialog.isChecking();
        sawDisabled = sawDisabled && !portParts(dialog).okButton->isEnabled() &&
                      !portParts(dialog).cancelButton->isEnabled() &&
                      !portParts(dialog).portGroup->isEnabled() &&
                      !dialog.findChild<QPushButton*>(QStringLiteral("detectButton"))->isEnabled();
        // The pointer is tested before its shape is read, as it is null while no override cursor
        // is set.
        sawCursor = sawCursor && QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QProgressBar* bar = parts(*f.main).statusPanels->progressBar();
        if (bar->isVisible()) {
            progressMaximum = bar->maximum();
        }
        // From here on the calls go straight to the functions, past the disabled buttons. Each
        // must come to nothing: a second check, giving up, closing the dialog and the main
        // window's own commands for the kit.
        dialog.checkSelectedPort();
        dialog.cancelCheck();
        dialog.reject();
        dialog.close();
        f.commands->readFromKit();
        f.commands->checkConnection();
    });
    QVERIFY(DeviceFixture::clickOk(dialog));

    QVERIFY2(during.runs() >= 1, qPrintable(QString::number(during.runs())));
    QVERIFY(sawBusy);
    QVERIFY(sawDisabled);
    QVERIFY(sawCursor);
    // The bar's range is the length of the answer expected, 12 bytes.
    QCOMPARE(progressMaximum, 12);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
    QVERIFY(f.boxes.isEmpty());
    // One change is the opening by OK. A second would mean that one of the calls above had closed
    // or reopened the port.
    QCOMPARE(openChanges.count(), 1);
    QVERIFY(f.com.isOpen());
    QVERIFY(!f.gate.isBusy());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!parts(*f.main).statusPanels->progressBar()->isVisible());
    QVERIFY(f.kit.stop());
    // A second query, or a read begun by the commands, would have added bytes to the single "V".
    QCOMPARE(f.kit.received(), QByteArray("V"));
}

// detailsAsChild makes a QCoreApplication of its own, and a process can have only one application
// object, so the child must take this path before a QApplication exists.
MIRELO_TEST_MAIN_WITH_CHILD(QApplication, TestPortDialog, detailsAsChild)

#include "test_portdialog.moc"
