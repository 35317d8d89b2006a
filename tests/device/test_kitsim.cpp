#include "serialline.h"
#include "handtimerclock.h"
#include "kitengine.h"
#include "kitfixture.h"
#include "kitsimprocess.h"
#include "linefailuredescription.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

using namespace mirelo;
using mirelo::test::KitFixture;
using mirelo::test::KitSim;

// The virtual kit itself, as far as others rely on it: its EEPROM file, its link, its help and
// its pacing.
class TestKitSim : public QObject
{
    Q_OBJECT

private slots:
    void eepromOutlivesARun()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kit.bin"));
        const QStringList options{QStringLiteral("--eeprom"), file};
        QByteArray first;
        {
            KitFixture f;
            QVERIFY(f.open(options));
            // A missing file starts with the default pattern: a rise-and-fall light (mode 4,
            // time 10) running along the four LEDs.
            const ExchangeOutcome read = f.read();
            QVERIFY(read.succeeded());
            first = test::bytesOf(read.pattern);
            QCOMPARE(quint8(first.at(0)), quint8(0x96));
            QCOMPARE(quint8(first.at(1)), quint8(0x16));
            QCOMPARE(quint8(first.at(5)), quint8(0x96));
            QCOMPARE(QFile(file).size(), 256);
            QVERIFY(f.write(test::countingPattern(13)).succeeded());
            QVERIFY(f.kit.stop());
        }
        KitFixture f;
        QVERIFY(f.open(options));
        const ExchangeOutcome read = f.read();
        QVERIFY(read.succeeded());
        QCOMPARE(test::bytesOf(read.pattern), test::countingPattern(13));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kit.bin")});
    }

    void aFileOfAnotherSizeIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not an EEPROM");
        out.close();
        KitSim kit;
        QVERIFY(!kit.start({QStringLiteral("--eeprom"), file}));
        QVERIFY(kit.errorString().contains(QStringLiteral("256")));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("not an EEPROM"));
    }

    void linkReplacesAStaleOneAndGoesAtExit()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyKIT"));
        QVERIFY(QFile::link(QStringLiteral("/dev/nothing-here"), link));
        KitSim kit;
        QVERIFY2(kit.start({QStringLiteral("--link"), link}), qPrintable(kit.errorString()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), kit.devicePath());

        // The program reaches the kit through the link.
        qputenv("MIRELO_COM1", link.toLocal8Bit());
        SerialLine com;
        QVERIFY2(com.setOpen(true), qPrintable(test::describe(com.lastFailure())));
        QVERIFY(com.send("V"));
        QTRY_COMPARE(com.bytesWaiting(), 12);
        com.setOpen(false);

        QVERIFY(kit.stop());
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    }

    void linkNeverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("precious"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        KitSim kit;
        QVERIFY(!kit.start({QStringLiteral("--link"), path}));
        QCOMPARE(QFileInfo(path).size(), 4);
    }

    void helpNamesEveryOption()
    {
        QProcess help;
        help.start(KitSim::program(), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        for (const char* option : {"--link",          "--eeprom",
                                   "--firmware",      "--received",
                                   "--timing",        "--baud",
                                   "--write-ms",      "--precise",
                                   "--silent",        "--short-firmware",
                                   "--long-firmware", "--wrong-terminator",
                                   "--short-read",    "--long-read",
                                   "--wrong-ack",     "--double-ack",
                                   "--silent-at",     "--hangup-at",
                                   "--store-wrong",   "--garbage",
                                   "--control",       "--exit-with-parent",
                                   "--verbose",       "--help"}) {
            QVERIFY2(text.contains(QLatin1String(option) + QLatin1Char(' ')), option);
        }

        QProcess wrong;
        wrong.start(KitSim::program(), {QStringLiteral("--baud"), QStringLiteral("fast")});
        QVERIFY(wrong.waitForFinished(5000));
        QCOMPARE(wrong.exitCode(), 2);
    }

    // Paced like a slow line: the reply cannot come before its bytes could have crossed it.
    void pacing()
    {
        KitFixture f;
        // 1200 baud: 8.3 ms a byte; "V" in and 12 bytes out are 108 ms at the least.
        QVERIFY(f.open({QStringLiteral("--baud"), QStringLiteral("1200")}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.queryFirmware().succeeded());
        QVERIFY2(clock.elapsed() >= 108, qPrintable(QString::number(clock.elapsed())));
    }

    // --store-wrong: the write passes for a good one; only what is stored, and read back, differs.
    void storeWrongKeepsAnotherByte()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--store-wrong"), QStringLiteral("200")}));
        const QByteArray written = test::countingPattern(3);
        QVERIFY(f.write(written).succeeded());
        QByteArray expected = written;
        expected[200] = char(expected.at(200) ^ 0x01);
        const ExchangeOutcome read = f.read();
        QVERIFY(read.succeeded());
        QCOMPARE(test::bytesOf(read.pattern), expected);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.eeprom(), expected);
    }

    // A write that stops in the middle is given up after a second without a byte; the bytes
    // it took are kept and the kit takes commands again.
    void aStalledWriteIsGivenUp()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--verbose")}));
        const QByteArray before = f.kit.eeprom();
        QCOMPARE(before.size(), 256);
        QVERIFY(f.com.send(QByteArray("W") + test::countingPattern(9).left(40)));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.kit.standardError().contains("write given up after 40 of 256 bytes"), 10000);
        const ExchangeOutcome read = f.read();
        QVERIFY(read.succeeded());
        QCOMPARE(test::bytesOf(read.pattern), test::countingPattern(9).left(40) + before.mid(40));
    }

    // The kit's process stopped in the middle of a write, as a suspended laptop stops it, for
    // longer than the second after which it gives up a write nobody goes on with: the write goes
    // on as soon as the kit runs again. Stopped just after it took a byte, while it still owes
    // its acknowledgement (paced as the real kit, 3.4 ms a byte).
    void aPauseMidWriteIsNoStall()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--baud"), QStringLiteral("19200"),
                        QStringLiteral("--write-ms"), QStringLiteral("3.4")}));
        // The program's own limit stays out of it: time passes only for the kit.
        test::HandTimerClock clock;
        f.protocol.setClock(&clock);
        const QByteArray pattern = test::countingPattern(12);
        const auto signal = [&](int which) { return ::kill(pid_t(f.kit.processId()), which); };
        QTimer pause;
        pause.setSingleShot(true);
        QTimer resume;
        resume.setSingleShot(true);
        connect(&pause, &QTimer::timeout, this, [&] {
            QCOMPARE(signal(SIGSTOP), 0);
            // A pause of some length, not a point in time: any longer one must do as well.
            resume.start(1500);
        });
        connect(&resume, &QTimer::timeout, this, [&] { QCOMPARE(signal(SIGCONT), 0); });
        connect(&f.protocol, &KitProtocol::progress, this, [&](int done) {
            if (done == 100) {
                pause.start(1);
            }
        });
        QSignalSpy ended(&f.protocol, &KitProtocol::exchangeFinished);
        QVERIFY(f.protocol.startWrite(test::patternOf(pattern)));
        QVERIFY(ended.wait(30000));
        f.protocol.setClock(nullptr);
        QCOMPARE(ended.first().first().value<ExchangeOutcome>().result,
                 ExchangeOutcome::Result::Succeeded);
        QVERIFY(f.kit.stop());
        QCOMPARE(f.kit.eeprom(), pattern);
    }

    // The same in the kit's engine, on times of the test's own: an acknowledgement that reaches
    // the line late (the kit was stopped while it was due) starts the second the program has for
    // its next byte then, not when it fell due.
    void aLateAcknowledgementStartsTheStallAnew()
    {
        kitsim::KitEngine kit({}, {}, kitsim::defaultPattern());
        const unsigned char start[] = {'W', 0x21};
        kit.receive(start, sizeof start, 0.0);
        kit.run(0.0);
        QCOMPARE(kit.pendingOutput(), std::size_t(1));
        // Two seconds later the acknowledgement goes out, then the next byte comes.
        unsigned char ack = 0;
        QCOMPARE(kit.dueOutput(2.0, &ack, 1), std::size_t(1));
        QCOMPARE(ack, 'w');
        kit.outputWritten(1, 2.0);
        kit.run(2.0);
        QVERIFY(kit.isWriting());
        QVERIFY(!kit.writeStalled(2.5));
        const unsigned char next = 0x22;
        kit.receive(&next, 1, 2.5);
        kit.run(2.5);
        QCOMPARE(kit.eeprom().at(1), 0x22);
        QCOMPARE(kit.pendingOutput(), std::size_t(1));
        // A second more without anything received or sent is a stall.
        kit.outputWritten(1, 2.5);
        QVERIFY(kit.writeStalled(3.6));
        kit.run(3.6);
        QVERIFY(!kit.isWriting());
    }

    // --control: faults change between exchanges without a new kit; a bad line is refused.
    void controlChangesFaultsBetweenExchanges()
    {
        KitFixture f;
        QVERIFY(f.open({QStringLiteral("--control")}));
        QVERIFY(f.kit.setFaults({QStringLiteral("--wrong-ack"), QStringLiteral("3")}));
        QCOMPARE(f.write(test::countingPattern(5)).result,
                 ExchangeOutcome::Result::WrongAcknowledgement);
        QVERIFY(f.kit.setFaults({}));
        QVERIFY(f.write(test::countingPattern(5)).succeeded());
        QVERIFY(!f.kit.setFaults({QStringLiteral("--no-such-fault")}));
        QVERIFY(f.kit.errorString().contains(QStringLiteral("no-such-fault")));
        QVERIFY(!f.kit.setFaults({QStringLiteral("--hangup-at")}));
        // The kit still answers, with the faults of the last good line (none).
        const ExchangeOutcome read = f.read();
        QVERIFY(read.succeeded());
        QCOMPARE(test::bytesOf(read.pattern), test::countingPattern(5));
    }

    // --timing: a line per answered exchange, its letter and the kit-side time in microseconds.
    void timingLogsEveryExchange()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("timing.txt"));
        {
            KitFixture f;
            QVERIFY(f.open({QStringLiteral("--baud"), QStringLiteral("1200"),
                            QStringLiteral("--timing"), log}));
            QVERIFY(f.queryFirmware().succeeded());
            QVERIFY(f.kit.stop());
        }
        {
            KitFixture f;
            QVERIFY(f.open({QStringLiteral("--timing"), log}));
            QVERIFY(f.read().succeeded());
            QVERIFY(f.write(test::countingPattern(1)).succeeded());
            QVERIFY(f.kit.stop());
        }
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QString commands;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            QCOMPARE(fields.size(), 2);
            bool ok = false;
            const qint64 us = fields.at(1).toLongLong(&ok);
            QVERIFY2(ok && us >= 0, line.constData());
            commands += QLatin1Char(fields.at(0).at(0));
            if (fields.at(0) == "V") {
                // The paced reply: "V" in and 12 bytes out at 1200 baud, appended to the file.
                QVERIFY2(us >= 108000, line.constData());
            }
        }
        QCOMPARE(commands, QStringLiteral("VRW"));
    }
};

MIRELO_TEST_MAIN_CORE(TestKitSim)

#include "test_kitsim.moc"
