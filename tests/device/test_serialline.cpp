#include "serialline.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace mirelo;
using mirelo::test::KitFixture;
using mirelo::test::KitSim;

Q_DECLARE_METATYPE(mirelo::LineSettings)

namespace {

// The per-user settings the program reads the "Ports" section from.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Mirelo"), QStringLiteral("Mirelo"));
}

// Runs as another user: tries to open argv[2] as COM1 and prints why it failed.
int openAsChild(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    qputenv("MIRELO_COM1", argv[2]);
    SerialLine com;
    if (com.setOpen(true)) {
        std::puts("opened");
        return 1;
    }
    const LineFailure& failure = com.lastFailure();
    std::printf("%s\n%s\n%s\ndenied %d\n", qPrintable(failure.device),
                qPrintable(failure.errorName()), qPrintable(failure.systemReason),
                int(failure.access.denied));
    return 0;
}

termios lineOf(const QString& device)
{
    termios t{};
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::tcgetattr(fd, &t);
        ::close(fd);
    }
    return t;
}

} // namespace

class TestSerialLine : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (int n = 1; n <= 4; ++n) {
            qunsetenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData());
        }
        userSettings()->remove(QStringLiteral("Ports"));
    }

    void portMapping_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("expected");

        QTest::newRow("COM1 defaults to the first USB adapter")
            << 1 << QString() << QString() << QStringLiteral("/dev/ttyUSB0");
        QTest::newRow("COM4 defaults to the fourth USB adapter")
            << 4 << QString() << QString() << QStringLiteral("/dev/ttyUSB3");
        QTest::newRow("the remembered device")
            << 2 << QString() << QStringLiteral("/dev/ttyS0") << QStringLiteral("/dev/ttyS0");
        QTest::newRow("the environment wins over what is remembered")
            << 3 << QStringLiteral("/tmp/kit") << QStringLiteral("/dev/ttyS0")
            << QStringLiteral("/tmp/kit");
    }

    // The line opens what its mapping says, and reads no settings of its own.
    void portMapping()
    {
        QFETCH(int, port);
        QFETCH(QString, environment);
        QFETCH(QString, remembered);
        QFETCH(QString, expected);
        const QByteArray key = QByteArray("COM").append(QByteArray::number(port));
        if (!environment.isEmpty()) {
            qputenv("MIRELO_" + key, environment.toLocal8Bit());
        }
        // Settings that say otherwise: they are the front end's to give.
        userSettings()->setValue(QStringLiteral("Ports/") + QString::fromLatin1(key),
                                 QStringLiteral("/dev/ttyACM7"));
        QMap<int, QString> devices;
        if (!remembered.isEmpty()) {
            devices.insert(port, remembered);
        }
        SerialLine line;
        line.setPortMapping(PortMapping(devices));
        QVERIFY(line.setPortNumber(port));
        QCOMPARE(line.devicePath(), expected);
        QCOMPARE(line.portMapping().devicePath(port), expected);
    }

    // What the port dialog writes before it opens must all succeed on a closed port.
    void configurationWhileClosed()
    {
        SerialLine com;
        QVERIFY(!com.isOpen());
        QVERIFY(com.setPortNumber(4));
        QCOMPARE(com.portNumber(), 4);
        LineSettings settings;
        settings.baud = 9600;
        QVERIFY(com.setLineSettings(settings));
        QCOMPARE(com.lineSettings().baud, 9600);
        QVERIFY(com.discardInput());
        QCOMPARE(com.bytesWaiting(), 0);
        QVERIFY(com.takeInput().isEmpty());
        QVERIFY(!com.send("V"));

        QVERIFY(!com.setPortNumber(0));
        QCOMPARE(com.portNumber(), 4);
    }

    void openOnTheKitAppliesTheSettings_data()
    {
        QTest::addColumn<LineSettings>("settings");
        QTest::addColumn<speed_t>("speed");
        QTest::addColumn<tcflag_t>("flags");
        // A pseudo-terminal keeps 8 bits without parity whatever it is told, so only the rate
        // and the stop bits show here.
        QTest::newRow("the kit's line: 19200 baud, 8N1") << LineSettings{} << speed_t(B19200)
                                                          << tcflag_t(0);
        LineSettings other;
        other.baud = 9600;
        other.parity = QSerialPort::EvenParity;
        other.dataBits = QSerialPort::Data7;
        other.stopBits = QSerialPort::TwoStop;
        QTest::newRow("9600 baud, 7E2") << other << speed_t(B9600) << tcflag_t(CSTOPB);
    }

    void openOnTheKitAppliesTheSettings()
    {
        QFETCH(LineSettings, settings);
        QFETCH(speed_t, speed);
        QFETCH(tcflag_t, flags);
        KitSim kit;
        QVERIFY2(kit.start(), qPrintable(kit.errorString()));
        qputenv("MIRELO_COM2", kit.devicePath().toLocal8Bit());
        SerialLine com;
        QSignalSpy errors(&com, &SerialLine::portError);
        QSignalSpy openChanges(&com, &SerialLine::portOpenChanged);
        QVERIFY(com.setPortNumber(2));
        // A pseudo-terminal has no RTS line; asking for it must not spoil the open.
        QVERIFY(settings.requestToSend);
        QVERIFY(com.setLineSettings(settings));
        QVERIFY2(com.setOpen(true), qPrintable(test::describe(com.lastFailure())));
        QVERIFY(com.isOpen());
        QCOMPARE(com.devicePath(), kit.devicePath());
        QVERIFY(!com.setPortNumber(3));
        QCOMPARE(com.portNumber(), 2);

        const termios t = lineOf(kit.devicePath());
        QCOMPARE(cfgetospeed(&t), speed);
        QCOMPARE(t.c_cflag & CSTOPB, flags);
        QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
        QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));

        // The kit's settings applied to the open port again, RTS off and on included (a
        // pseudo-terminal refuses to be set to 7 data bits once open).
        if (settings == LineSettings{}) {
            LineSettings noRts = settings;
            noRts.requestToSend = false;
            QVERIFY(com.setLineSettings(noRts));
            QVERIFY(com.setLineSettings(settings));
        }
        QVERIFY(com.setOpen(false));
        QVERIFY(!com.isOpen());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(openChanges.count(), 2);
    }

    void aNamedDeviceOpensInPlaceOfTheMapping()
    {
        KitSim kit;
        QVERIFY2(kit.start(), qPrintable(kit.errorString()));
        // COM1 stands for something else; the named device is what opens.
        qputenv("MIRELO_COM1", "/nonexistent/tty");
        SerialLine com;
        QVERIFY(com.setDevice(kit.devicePath()));
        QCOMPARE(com.devicePath(), kit.devicePath());
        QVERIFY2(com.setOpen(true), qPrintable(test::describe(com.lastFailure())));
        QVERIFY(!com.setDevice(QString()));
        QCOMPARE(com.devicePath(), kit.devicePath());
        QVERIFY(com.setOpen(false));
        // An empty name goes back to the port number's mapping.
        QVERIFY(com.setDevice(QString()));
        QCOMPARE(com.devicePath(), QStringLiteral("/nonexistent/tty"));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSerialPort::SerialPortError>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("absent device")
            << QStringLiteral("absent") << QSerialPort::DeviceNotFoundError
            << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("not a serial device")
            << QStringLiteral("file") << QSerialPort::UnsupportedOperationError
            << QString::fromLocal8Bit(std::strerror(ENOTTY));
        QTest::newRow("busy: held by another port")
            << QStringLiteral("busy") << QSerialPort::PermissionError
            << QString::fromLocal8Bit(std::strerror(EBUSY));
    }

    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QSerialPort::SerialPortError, code);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        KitSim kit;
        SerialLine holder;
        QString device = dir.filePath(QStringLiteral("ttyNothing"));
        if (kind == QLatin1String("file")) {
            QFile file(device);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("busy")) {
            QVERIFY2(kit.start(), qPrintable(kit.errorString()));
            device = kit.devicePath();
            qputenv("MIRELO_COM2", device.toLocal8Bit());
            QVERIFY(holder.setPortNumber(2));
            QVERIFY(holder.setOpen(true));
        }
        qputenv("MIRELO_COM1", device.toLocal8Bit());
        SerialLine com;
        QSignalSpy errors(&com, &SerialLine::portError);
        QVERIFY(!com.setOpen(true));
        QVERIFY(!com.isOpen());
        const LineFailure& failure = com.lastFailure();
        QCOMPARE(failure.kind, LineFailure::Kind::OpenRefused);
        QCOMPARE(failure.error, code);
        QCOMPARE(failure.device, device);
        QCOMPARE(failure.systemReason, reason);
        // Held by another port, not short of rights.
        QCOMPARE(failure.busy, kind == QLatin1String("busy"));
        QVERIFY(!failure.access.denied);
        QCOMPARE(errors.count(), 0);
        // The failure leaves the port usable for the next try.
        QVERIFY(com.setPortNumber(2));
    }

    void openNotPermitted()
    {
        KitSim kit;
        QVERIFY2(kit.start(), qPrintable(kit.errorString()));
        // As root the child runs as nobody, who may not use the root-owned device; as anyone
        // else the owner takes the rights away from himself.
        QVERIFY(::chmod(QFile::encodeName(kit.terminalPath()).constData(), 0) == 0);
        const test::UnprivilegedRun run =
            test::runUnprivileged(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--child"), kit.terminalPath()});
        if (!run.ran) {
            QSKIP(qPrintable(run.whyNot));
        }
        if (run.exitCode == 126 || run.exitCode == 127) {
            QSKIP("an ordinary user cannot run the test program from where it was built");
        }
        const QString output = QString::fromLocal8Bit(run.output).trimmed();
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(output.split(u'\n'),
                 QStringList({kit.terminalPath(), QStringLiteral("PermissionError"),
                              QString::fromLocal8Bit(std::strerror(EACCES)),
                              QStringLiteral("denied 1")}));
    }

    // Bytes that waited in the system before the open (here sent by the kit before anyone
    // listened) are gone after it; the line then works both ways.
    void openClearsStaleInputAndTheLineWorks()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--garbage")}));
        // Stale bytes would be there to read at once: one pass of the loop takes them in.
        QCoreApplication::processEvents();
        QCOMPARE(f.com.bytesWaiting(), 0);

        // The reply comes first: nothing stale before it. The kit's garbage may follow it.
        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QCOMPARE(f.com.takeInput().left(12), QByteArray("KITSIM V1.00"));
        QCOMPARE(f.com.bytesWaiting(), 0);

        QVERIFY(f.com.send("V"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 12);
        QVERIFY(f.com.discardInput());
        QCOMPARE(f.com.bytesWaiting(), 0);

        QVERIFY(f.com.send("R"));
        QTRY_VERIFY(f.com.bytesWaiting() >= 257);
        const int waiting = f.com.bytesWaiting();
        QCOMPARE(f.com.takeInput().size(), waiting);
        QCOMPARE(f.com.bytesWaiting(), 0);
    }

    // The kit keeps its side open, so the port can be closed and opened again.
    void reopen()
    {
        KitFixture f;
        QVERIFY(f.open());
        QVERIFY(f.com.setOpen(false));
        QVERIFY(f.com.setOpen(true));
        QVERIFY(f.com.send("V"));
        QTRY_COMPARE(f.com.bytesWaiting(), 12);
    }

    // The kit hangs up: the port reports it once and is closed at once, and then nothing spins.
    void hangUpClosesThePort()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--hangup-at"), QStringLiteral("0")}));
        QSignalSpy errors(&f.com, &SerialLine::portError);
        QSignalSpy openChanges(&f.com, &SerialLine::portOpenChanged);
        QVERIFY(f.com.send("W"));
        QVERIFY(f.com.send(QByteArray(1, '\x1f')));
        QTRY_VERIFY(!f.com.isOpen());
        QVERIFY(f.kit.waitForExit());

        // A port left open after the hang-up reports it again on every turn of the loop (that
        // is the spin): let the loop take everything pending, twice over, and nothing more
        // comes.
        for (int turn = 0; turn < 2; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(openChanges.count(), 1);
        QCOMPARE(openChanges.at(0).at(0).toBool(), false);
        const LineFailure& lost = f.com.lastFailure();
        QCOMPARE(lost.kind, LineFailure::Kind::DeviceLost);
        QCOMPARE(lost.device, f.kit.devicePath());
        QCOMPARE(errors.at(0).at(0).value<LineFailure>().kind, LineFailure::Kind::DeviceLost);
        QCOMPARE(f.com.bytesWaiting(), 0);
    }
};

MIRELO_TEST_MAIN_CORE_WITH_CHILD(TestSerialLine, openAsChild)

#include "test_serialline.moc"
