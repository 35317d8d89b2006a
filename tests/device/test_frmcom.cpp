/*
 * Drives the port selection dialog with a real port object and a kit started by the fixture, and
 * checks what the user sees, what the shared state and port hold afterwards and which bytes
 * reached the kit. A MIRELO_COM variable ties each port number to a device, so it has to be set
 * before the port is opened. Tests preset FailFlag to the opposite of an expected change, so that
 * a passing check proves a write. The permission test starts this same program again as another
 * user, and that run goes to a child function instead of the tests.
 */
#include "device/portaccess.h"
#include "devicefixture.h"
#include "shell/fonts.h"
#include "shell/statusbar.h"
#include "shell/twips.h"
#include "testmain.h"
#include "unprivileged.h"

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

using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::SeenBox;

namespace {

// 19200 baud, no parity, 8 data bits and 1 stop bit, which the port must have after OK.
const QString lineSettings = QStringLiteral("19200,n,8,1");

// Compared with the box's text character by character, so the carriage return between the
// sentences counts too.
QString openFailureText(int port)
{
    return QStringLiteral(u"COM%1のオープンに失敗しました。\r再度、ポート番号を設定してください。")
        .arg(port);
}

// Runs as another user: tries to open argv[2] as COM1 and prints the details the open-failure
// box would show.
int detailsAsChild(int argc, char** argv)
{
    // argv[1] is the --child switch, so a path needs at least three entries. The exit codes are 2
    // for a missing path, 1 for a port that opened and 0 for the expected refusal; the parent test
    // accepts only 0.
    if (argc < 3) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Must come before the port is opened, because COM1 is found through this variable.
    qputenv("MIRELO_COM1", argv[2]);
    Com com;
    if (com.setPortOpen(true)) {
        std::puts("opened");
        return 1;
    }
    // Written as UTF-8, which the parent decodes again; the newline that puts adds is trimmed
    // there.
    std::puts(openFailureDetails(com.devicePath(), {com.lastError()}).toUtf8().constData());
    return 0;
}

} // namespace

class TestFrmCom : public QObject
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
    void permissionRefusalNamesTheGroup_data();
    void permissionRefusalNamesTheGroup();
    void cancelAndCloseBox_data();
    void cancelAndCloseBox();
    void nothingElseStartsWhileTheKitIsAsked();
};

// Places are in twips and relative to the control's parent: the options' 765, 225 counts from the
// corner of Frame_port, not of the dialog. All values are multiples of 15, the number of twips in
// a pixel at 96 dpi, so they fall on whole pixels at that scale: 2445 is 163 pixels.
void TestFrmCom::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::newRow("Frame_port") << "Frame_port" << twipsRect(450, 225, 2445, 1320)
                                << QStringLiteral("通信ポート");
    QTest::newRow("Option_Com1") << "Option_Com1" << twipsRect(765, 225, 960, 195) << "COM1";
    QTest::newRow("Option_Com2") << "Option_Com2" << twipsRect(765, 495, 960, 195) << "COM2";
    QTest::newRow("Option_com3") << "Option_com3" << twipsRect(765, 765, 960, 195) << "COM3";
    QTest::newRow("Option_com4") << "Option_com4" << twipsRect(765, 1035, 960, 195) << "COM4";
    QTest::newRow("Command_ok") << "Command_ok" << twipsRect(540, 1620, 1005, 330) << "OK";
    QTest::newRow("Command_cancel")
        << "Command_cancel" << twipsRect(1755, 1620, 1005, 330) << "CANCEL";
    QTest::newRow("Label_com_info") << "Label_com_info" << twipsRect(135, 225, 3165, 1140) << "";
    QTest::newRow("Label1") << "Label1" << twipsRect(0, 0, 3360, 2055) << "";
}

void TestFrmCom::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    DeviceFixture f;
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    // The visibility check at the end needs a shown dialog, since a child of a hidden window is
    // not visible either.
    dialog.show();
    // Found by object name, so the names in the rows must match those the dialog gives its
    // controls, including the mixed case of Option_Com2 and Option_com3.
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    // Radio buttons are abstract buttons too, so this branch covers the options as well as OK and
    // CANCEL.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        QCOMPARE(frame->title(), text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    }
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        QCOMPARE(option->parentWidget(), dialog.Frame_port);
        QCOMPARE(option->font().family(), proportionalFontName());
        QCOMPARE(option->font().pointSize(), 9);
        QVERIFY(option->font().bold());
        // The tool tip tells which device stands behind the number.
        const int port = name.right(1).toInt();
        QVERIFY2(option->toolTip().contains(Com::devicePathForPort(port)),
                 qPrintable(option->toolTip()));
        // The last character of the name is the port number, so only the COM1 row expects a
        // checked option.
        QCOMPARE(option->isChecked(), port == 1);
    }
    // Label_com_info overlaps the frame with the options and must start hidden; the other controls
    // in the rows are visible at once.
    QCOMPARE(control->isVisible(), name != QLatin1String("Label_com_info"));
}

void TestFrmCom::dialogItself()
{
    DeviceFixture f;
    // The tool tips follow the machine's settings for each port.
    qputenv("MIRELO_COM3", "/dev/ttyKit3");
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("COM Port Select"));
    QCOMPARE(dialog.size(), QSize(twips(3375), twips(2085)));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.parentWidget(), f.main.get());
    QVERIFY(dialog.Command_ok->isDefault());
    QCOMPARE(dialog.Label1->frameShape(), QFrame::Box);
    QVERIFY(dialog.Option_com3->toolTip().contains(QStringLiteral("/dev/ttyKit3")));
    QVERIFY(dialog.Option_com3->accessibleDescription().contains(QStringLiteral("/dev/ttyKit3")));
    // Retried because the window system may place the window some time after it is exposed. The
    // centre is that of the whole screen, not of the area left free by panels.
    QTRY_COMPARE(dialog.frameGeometry().center(), dialog.screen()->geometry().center());
}

void TestFrmCom::optionClickMovesFocusToOk()
{
    DeviceFixture f;
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Starts with 3 because COM1 is already checked in a new dialog; in this order each click
    // changes the selection.
    for (int port : {3, 1, 4, 2}) {
        // Puts the focus elsewhere first, so that finding it on OK proves the click moved it.
        dialog.Command_cancel->setFocus();
        // A radio button reacts only to clicks on its indicator or text, hence a point near the
        // left edge instead of the middle of the widget.
        QTest::mouseClick(dialog.option(port), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog.option(port)->isChecked());
        QCOMPARE(dialog.focusWidget(), dialog.Command_ok);
    }
}

// Every showing closes an open port first and starts with COM1, whatever was used before.
void TestFrmCom::loadClosesAnOpenPort()
{
    DeviceFixture f;
    QVERIFY(f.startKit({}, 3));
    QVERIFY(f.connectPort(3));
    QCOMPARE(f.com.CommPort(), 3);
    // Building the dialog is enough to close the port and reset the choice. It is not shown here,
    // so the checks below ask isVisibleTo, which tells whether a control would appear once the
    // dialog does.
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    QVERIFY(!f.com.PortOpen());
    QVERIFY(dialog.Option_Com1->isChecked());
    QVERIFY(!dialog.Option_com3->isChecked());
    QVERIFY(dialog.Frame_port->isVisibleTo(&dialog));
    QVERIFY(!dialog.Label_com_info->isVisibleTo(&dialog));
}

// The text after the colon, "KITSIM V1.00", is exactly 12 characters, so the longer reply must
// give the same panel text as the normal one.
void TestFrmCom::okOpensThePortAndFindsTheKit_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("COM1") << 1 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM2") << 2 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM3") << 3 << QStringList() << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    QTest::newRow("COM4, a kit with a longer text: its first 12 characters")
        << 4 << QStringList{QStringLiteral("--long-firmware")}
        << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
    // At 10 bits a byte, the 13 bytes sent and received take about 6.8 ms at this speed, far
    // inside the query's 1 s limit.
    QTest::newRow("COM1, a kit paced at 19200 baud")
        << 1 << QStringList{QStringLiteral("--baud"), QStringLiteral("19200")}
        << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00");
}

void TestFrmCom::okOpensThePortAndFindsTheKit()
{
    QFETCH(int, port);
    QFETCH(QStringList, options);
    QFETCH(QString, firmware);
    DeviceFixture f;
    QVERIFY(f.startKit(options, port));
    // Preset to failure, so the 0 expected below must have been written by a successful OK.
    f.state.FailFlag = 1;
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    // Unlike exec, open returns at once, which lets the test press the buttons itself.
    dialog.open();
    dialog.option(port)->click();
    // Returns only after the port is open and the kit has answered, so the results can be checked
    // without waiting.
    dialog.Command_ok->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(f.boxes.isEmpty());
    QCOMPARE(f.state.FailFlag, 0);
    QCOMPARE(f.panel(), firmware);
    QVERIFY(f.com.PortOpen());
    QCOMPARE(f.com.CommPort(), port);
    QCOMPARE(f.com.Settings(), lineSettings);
    QCOMPARE(f.com.InputMode(), int(Com::comInputModeBinary));
    QCOMPARE(f.com.Handshaking(), int(Com::comNone));
    QCOMPARE(f.com.InputLen(), 0);
    QVERIFY(f.com.RTSEnable());
    QCOMPARE(f.com.RThreshold(), 1);
    // What was taken for the duration of the query must be given back: the gate, the progress bar
    // and the busy cursor.
    QVERIFY(!f.gate.isBusy());
    QVERIFY(!f.main->sbStatusBar->progressBar()->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(f.kit.stop());
    // A single "V" shows that the kit was asked once and was sent nothing else.
    QCOMPARE(f.kit.received(), QByteArray("V"));
}

void TestFrmCom::openFailure_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("kind");
    QTest::newRow("COM4: no such device") << 4 << QStringLiteral("absent");
    QTest::newRow("COM2: not a serial device") << 2 << QStringLiteral("file");
    QTest::newRow("COM3: held by another program") << 3 << QStringLiteral("busy");
    QTest::newRow("COM1: no such device, and the port was open on COM2")
        << 1 << QStringLiteral("absent, was open");
}

void TestFrmCom::openFailure()
{
    QFETCH(int, port);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    DeviceFixture f;
    // Declared outside the branches so that the "busy" case keeps its device open until the test
    // ends.
    Com holder;
    // Nothing creates this path in the two "absent" cases, so opening it fails with ENOENT.
    QString device = dir.filePath(QStringLiteral("ttyNothing"));
    QString reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    if (kind == QLatin1String("file")) {
        // An ordinary file can be opened but refuses terminal calls with ENOTTY. It stays on disk
        // when the QFile goes out of scope.
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        reason = QString::fromLocal8Bit(std::strerror(ENOTTY));
    } else if (kind == QLatin1String("busy")) {
        // The kit stands on COM4 and the holder opens it there. COM3 is then pointed at the same
        // device, so the dialog meets a port in use under another number.
        QVERIFY(f.startKit({}, 4));
        device = f.kit.devicePath();
        QVERIFY(holder.setCommPort(4));
        QVERIFY(holder.setPortOpen(true));
        reason = QString::fromLocal8Bit(std::strerror(EBUSY));
    } else if (kind == QLatin1String("absent, was open")) {
        QVERIFY(f.startKit({}, 2));
        // Leaves the shared port open on COM2, so the dialog has to close it before it tries COM1.
        QVERIFY(f.connectPort(2));
    }
    // For port 3 this sets MIRELO_COM3 to the chosen device.
    qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(port)).constData(),
            device.toLocal8Bit());

    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    dialog.open();
    dialog.option(port)->click();
    SeenBox box;
    // Has to be arranged before the click: the message box is modal, and click would not return
    // until somebody answered it.
    f.answerBox(&box);
    f.state.FailFlag = 0;
    dialog.Command_ok->click();

    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(box.title, test::portFailureTitle);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, openFailureText(port));
    // The details say which device it was and why the system refused it.
    QVERIFY2(box.details.startsWith(QStringLiteral("デバイス: ") + device + QLatin1Char('\n')),
             qPrintable(box.details));
    QVERIFY2(box.details.contains(reason), qPrintable(box.details));
    // The advice to log out and in again belongs to a missing group membership and must not appear
    // for other reasons.
    QVERIFY2(!box.details.contains(QStringLiteral("ログアウト")), qPrintable(box.details));
    QCOMPARE(f.state.FailFlag, 1);
    QVERIFY(!f.com.PortOpen());
    // The refused number stays selected in the port object, even when another port was open
    // before.
    QCOMPARE(f.com.CommPort(), port);
    // The dialog stays for another choice.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.Command_ok->isEnabled());
    QVERIFY(!f.gate.isBusy());
}

// With 0660 the group may read and write, so joining it helps. With 0600 membership changes
// nothing, so the details must not suggest it.
void TestFrmCom::permissionRefusalNamesTheGroup_data()
{
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<bool>("advice");
    QTest::newRow("the group may use it: join it") << mode_t(0660) << true;
    QTest::newRow("only its owner may use it") << mode_t(0600) << false;
}

// The usual reason a serial device cannot be opened on Linux: it belongs to a group the user is
// not in. The details name the group, how to join it and that a new login is needed.
void TestFrmCom::permissionRefusalNamesTheGroup()
{
    QFETCH(mode_t, mode);
    QFETCH(bool, advice);
    if (::geteuid() != 0) {
        QSKIP("giving the device to a group the test user is not in needs root");
    }
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) {
        QSKIP("this system has no group \"dialout\"");
    }
    test::KitSim kit;
    QVERIFY2(kit.start(), qPrintable(kit.errorString()));
    const QByteArray path = QFile::encodeName(kit.devicePath());
    // With root as owner, the dialout group and no rights for others, a user outside the group is
    // refused with EACCES in both modes.
    QVERIFY(::chown(path.constData(), 0, dialout->gr_gid) == 0);
    QVERIFY(::chmod(path.constData(), mode) == 0);

    // The child switch makes the second run print the failure details instead of running the
    // tests.
    const test::UnprivilegedRun run = test::runUnprivileged(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kit.devicePath()});
    if (!run.ran) {
        QSKIP(qPrintable(run.whyNot));
    }
    // By shell convention 126 means that a program could not be executed and 127 that it was not
    // found, so neither says anything about the port.
    if (run.exitCode == 126 || run.exitCode == 127) {
        QSKIP("an ordinary user cannot run the test program from where it was built");
    }
    const QString details = QString::fromUtf8(run.output).trimmed();
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(details.startsWith(QStringLiteral("デバイス: ") + kit.devicePath()),
             qPrintable(details));
    QVERIFY2(details.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(details));
    // The two kinds of details exclude each other: either all three pieces of advice appear, or
    // the plain statement that permission is missing. The command names "nobody", so the child has
    // to run as that user.
    QCOMPARE(details.contains(QStringLiteral("グループ「dialout」に参加")), advice);
    QCOMPARE(details.contains(QStringLiteral("usermod -aG dialout nobody")), advice);
    QCOMPARE(details.contains(QStringLiteral("ログアウトしてから再度ログイン")), advice);
    QCOMPARE(details.contains(QStringLiteral("権限がありません")), !advice);
}

void TestFrmCom::cancelAndCloseBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint16>("failFlag");
    QTest::newRow("CANCEL sets FailFlag") << QStringLiteral("cancel") << qint16(1);
    QTest::newRow("the close box touches nothing") << QStringLiteral("close") << qint16(0);
    QTest::newRow("Esc touches nothing") << QStringLiteral("escape") << qint16(0);
}

void TestFrmCom::cancelAndCloseBox()
{
    QFETCH(QString, how);
    QFETCH(qint16, failFlag);
    DeviceFixture f;
    QVERIFY(f.startKit({}, 2));
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Selects the port where a kit is listening, so a dialog that wrongly went on to query it
    // would leave a trace in the received bytes.
    dialog.Option_Com2->click();
    // Starts at 0, so only a write by CANCEL can make it 1; closing and Esc must leave it as it
    // is.
    f.state.FailFlag = 0;
    if (how == QLatin1String("cancel")) {
        dialog.Command_cancel->click();
    } else if (how == QLatin1String("close")) {
        QVERIFY(dialog.close());
    } else {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(f.state.FailFlag, failFlag);
    QVERIFY(!f.com.PortOpen());
    QVERIFY(f.boxes.isEmpty());
    QVERIFY(f.kit.stop());
    // No byte at all may have reached the kit, whichever way the dialog was left.
    QCOMPARE(f.kit.received(), QByteArray());
}

// While OK waits for the kit, the event loop runs: the dialog's buttons, its close box and the
// main window's commands must not start anything on the line meanwhile. The status bar shows
// the query's progress, the cursor that the program is busy.
void TestFrmCom::nothingElseStartsWhileTheKitIsAsked()
{
    DeviceFixture f;
    // 150 baud: "V" and the 12 bytes take about 0.87 s.
    QVERIFY(f.startKit({QStringLiteral("--baud"), QStringLiteral("150")}));
    frmCom dialog(f.main.get(), f.com, *f.protocol, f.state, f.gate);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Created after the dialog, so it counts just the changes that OK causes. One change means
    // that the port was opened and not closed or reopened during the query.
    QSignalSpy openChanges(&f.com, &Com::portOpenChanged);

    bool sawBusy = false;
    bool sawDisabled = false;
    bool sawCursor = false;
    // Stays at -1 if the progress bar is never seen.
    int progressMaximum = -1;
    QTimer clicks;
    // About 17 ticks fit into the 0.87 s the kit needs.
    clicks.setInterval(50);
    connect(&clicks, &QTimer::timeout, &dialog, [&] {
        // Outside the query these calls would really close the dialog or start a command, so such
        // ticks do nothing.
        if (!dialog.isChecking()) {
            return;
        }
        // Overwritten on every tick during the query, so the checks below see the state at the
        // last one.
        sawBusy = f.gate.isBusy();
        sawDisabled = !dialog.Command_ok->isEnabled() && !dialog.Command_cancel->isEnabled() &&
                      !dialog.Frame_port->isEnabled();
        sawCursor = QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QProgressBar* bar = f.main->sbStatusBar->progressBar();
        if (bar->isVisible()) {
            progressMaximum = bar->maximum();
        }
        // The handlers are called directly because a disabled button ignores clicks; this tests
        // that they refuse by themselves while the query runs.
        dialog.Command_ok_Click();
        dialog.Command_cancel_Click();
        dialog.reject();
        dialog.close();
        f.commands->Command_read_Click();
        f.commands->mnuToolsCom_Click();
    });
    clicks.start();
    // The timer fires inside this call, while the query keeps the event loop running.
    dialog.Command_ok->click();
    clicks.stop();

    QVERIFY(sawBusy);
    QVERIFY(sawDisabled);
    QVERIFY(sawCursor);
    // The bar counts the 12 bytes of the reply.
    QCOMPARE(progressMaximum, 12);
    // Still accepted, although reject and close were called many times during the query.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.state.FailFlag, 0);
    QCOMPARE(f.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
    QVERIFY(f.boxes.isEmpty());
    QCOMPARE(openChanges.count(), 1);
    QVERIFY(f.com.PortOpen());
    QVERIFY(!f.gate.isBusy());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(!f.main->sbStatusBar->progressBar()->isVisible());
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.received(), QByteArray("V"));
}

// Passes a run started with --child to detailsAsChild; otherwise the tests run under a
// QApplication, which the widgets need.
MIRELO_TEST_MAIN_WITH_CHILD(QApplication, TestFrmCom, detailsAsChild)

#include "test_frmcom.moc"
