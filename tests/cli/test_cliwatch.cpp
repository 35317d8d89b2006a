// `mirelo-cli write FILE --port all --watch`, the real program against virtual kits started one
// after another while it watches, one pulled out in the middle of its write, and Ctrl+C.

#include "eepcodec.h"
#include "kitsimprocess.h"
#include "pattern.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using mirelo::test::KitSim;

namespace {

// Every byte has another mode than its neighbour, so a table written one byte out of place does
// not compare equal. Modes run from 0 to 5 and times from 1 to 31: byte 0 is mode 0 time 1, and
// byte 11 is mode 5 (11 % 6) time 3 (1 + 33 % 31).
QByteArray patternBytes()
{
    QByteArray bytes(mirelo::patternByteCount, '\0');
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        bytes[i] = static_cast<char>(mirelo::patternByte(i % 6, 1 + (i * 3) % 31));
    }
    return bytes;
}

// The program running, its output taken as it comes.
struct Watch
{
    // The lambdas connected in start() hold `this`, so a Watch has to stay where it was built
    // while the program runs.
    QProcess process;
    QByteArray out;
    QByteArray err;

    // Hands the devices to the program through its environment, joined by commas. A path may be
    // listed before its kit has been started, which is how the tests plug one in later.
    void start(const QStringList& arguments, const QStringList& devices)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The four numbered ports point at names in the temporary folder that no test creates, so
        // the kits come in through MIRELO_PROBE_DEVICES.
        for (int n = 1; n <= 4; ++n) {
            env.insert(QStringLiteral("MIRELO_COM%1").arg(n),
                       QDir::temp().filePath(QStringLiteral("no-such-tty%1").arg(n)));
        }
        env.insert(QStringLiteral("MIRELO_PROBE_DEVICES"), devices.join(u','));
        process.setProcessEnvironment(env);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { out += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { err += process.readAllStandardError(); });
        process.start(QStringLiteral(MIRELO_CLI_PATH), arguments);
    }
    QStringList lines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
    // `n` counts the lines since the start, not further ones. qWaitFor() runs the event loop,
    // which is what lets the lambdas of start() fill `out`; after 20 seconds without enough lines
    // the result is false.
    bool waitForLines(int n)
    {
        return QTest::qWaitFor([&] { return lines().size() >= n; }, 20000);
    }
    // Ctrl+C, and the end.
    int interrupt()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        // A program killed by the signal counts as a crash for QProcess and gives -1, like one
        // that does not end in time. An exit code therefore shows that the program caught Ctrl+C
        // and ended by itself.
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        // Takes whatever is still buffered once the program has ended, so that lines() includes
        // the closing summary.
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        return process.exitCode();
    }
};

} // namespace

class TestCliWatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void wrongUsage_data();
    void wrongUsage();
    void writesEachKitAsItIsPluggedInUntilInterrupted();
    void aKitPulledMidWriteFailsAndIsWrittenWhenBack();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Runs before each test and each data row. Replacing m_dir deletes the previous folder, and `file`
// closes when this returns, so the pattern is completely on disk before a test starts the program.
void TestCliWatch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(QStringLiteral("class.eep"));
    mirelo::PatternBytes table{};
    const QByteArray bytes = patternBytes();
    std::copy(bytes.begin(), bytes.end(), table.begin());
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mirelo::eepFileText(table));
}

// `says` is only a part of the expected message. Each row breaks a single rule of --watch: it
// needs all ports, belongs to write, and does not go with --no-verify.
void TestCliWatch::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("watch without all")
        << QStringList{"write", "a.eep", "--port", "COM1", "--watch"} << "needs --port all";
    QTest::newRow("watch outside write")
        << QStringList{"verify", "a.eep", "--port", "all", "--watch"} << "no --watch";
    QTest::newRow("watch without the verify")
        << QStringList{"write", "a.eep", "--port", "all", "--watch", "--no-verify"}
        << "no --no-verify";
}

// A usage error is exit code 2, apart from the 1 that a watch with a failed kit ends with.
void TestCliWatch::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QProcess process;
    process.start(QStringLiteral(MIRELO_CLI_PATH), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains(says.toUtf8()), err.constData());
}

void TestCliWatch::writesEachKitAsItIsPluggedInUntilInterrupted()
{
    KitSim present;
    KitSim later;
    QVERIFY(present.start({QStringLiteral("--firmware"), QStringLiteral("KIT-FW v2.03")}));
    Watch watch;
    // The second path belongs to a kit that is not running yet, so the first line can only come
    // from `present`.
    watch.start({QStringLiteral("write"), m_file, QStringLiteral("--port"), QStringLiteral("all"),
                 QStringLiteral("--watch")},
                {present.devicePath(), later.linkPath()});
    QVERIFY(watch.waitForLines(1));
    // The firmware name may hold blanks, as "KIT-FW v2.03" does, so the device is matched as the
    // part without blanks and the firmware as all that follows up to "written".
    const QRegularExpression written(QStringLiteral("^(\\S+) (.+) written and verified in \\d+\\.\\d s$"));
    QRegularExpressionMatch match = written.match(watch.lines().at(0));
    QVERIFY2(match.hasMatch(), qPrintable(watch.lines().at(0)));
    QCOMPARE(match.captured(1), present.devicePath());
    QCOMPARE(match.captured(2), QStringLiteral("KIT-FW v2.03"));

    QVERIFY(later.start());
    QVERIFY(watch.waitForLines(2));
    QVERIFY2(watch.lines().at(1).startsWith(later.linkPath() + QStringLiteral(" KITSIM V1.00 written and verified in ")),
             qPrintable(watch.lines().at(1)));

    // With no failed kit the interrupted watch ends with 0. The output is then one line for each
    // of the two kits and the summary.
    QCOMPARE(watch.interrupt(), 0);
    QCOMPARE(watch.lines().size(), 3);
    QCOMPARE(watch.lines().at(2), QStringLiteral("2 kits written and verified, 0 failed"));
    QVERIFY2(watch.err.isEmpty(), watch.err.constData());
    // The memory alone would look the same after a second write of the same pattern; the
    // comparison of the received bytes below rules that out.
    QCOMPARE(present.eeprom(), patternBytes());
    QCOMPARE(later.eeprom(), patternBytes());
    // Each written once, though it stayed plugged in.
    QCOMPARE(present.received(), "VW" + patternBytes() + "R");
}

void TestCliWatch::aKitPulledMidWriteFailsAndIsWrittenWhenBack()
{
    KitSim kit;
    Watch watch;
    watch.start({QStringLiteral("write"), m_file, QStringLiteral("--port"), QStringLiteral("all"),
                 QStringLiteral("--watch"), QStringLiteral("--json")},
                {kit.linkPath()});
    // Slow enough to be pulled out in the middle; the received bytes tell how far it got.
    QVERIFY(kit.start({QStringLiteral("--write-ms"), QStringLiteral("20")}));
    // A write begins with the two bytes "VW", so more than 20 received bytes mean that at least 19
    // bytes of the pattern have arrived.
    QVERIFY(QTest::qWaitFor([&] { return kit.received().size() > 20; }, 20000));
    QVERIFY(kit.stop());
    QVERIFY(watch.waitForLines(1));
    const QJsonObject pulled = QJsonDocument::fromJson(watch.lines().at(0).toUtf8()).object();
    // The default is true, so an object without "ok", or a line that is no JSON, fails here
    // instead of passing as false.
    QCOMPARE(pulled.value("ok").toBool(true), false);
    QCOMPARE(pulled.value("stage").toString(), QStringLiteral("unplugged"));
    QCOMPARE(pulled.value("device").toString(), kit.linkPath());
    QVERIFY(watch.err.contains("unplugged during the write"));

    // The same kit comes back on the same path, this time without the slowed write. The watch has
    // to notice it again after the failure.
    QVERIFY(kit.start());
    QVERIFY(watch.waitForLines(2));
    const QJsonObject back = QJsonDocument::fromJson(watch.lines().at(1).toUtf8()).object();
    QCOMPARE(back.value("ok").toBool(), true);
    QCOMPARE(back.value("verified").toBool(), true);
    QCOMPARE(back.value("firmware").toString(), QStringLiteral("KITSIM V1.00"));
    QVERIFY(back.value("seconds").toDouble() > 0);

    // The later success does not cancel the earlier failure: the summary counts both attempts, and
    // one failure is enough for exit code 1.
    QCOMPARE(watch.interrupt(), 1);
    const QJsonObject summary = QJsonDocument::fromJson(watch.lines().last().toUtf8()).object();
    QCOMPARE(summary.value("summary").toBool(), true);
    QCOMPARE(summary.value("done").toInt(), 1);
    QCOMPARE(summary.value("failed").toInt(), 1);
    QCOMPARE(kit.eeprom(), patternBytes());
}

MIRELO_TEST_MAIN_CORE(TestCliWatch)
#include "test_cliwatch.moc"
