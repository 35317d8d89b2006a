#include "testmain.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace {

QString lockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/mirelo.lock");
}

// QLockFile writes the holder's process id on the lock's first line.
qint64 lockHolder()
{
    QFile file(lockPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return file.readLine().trimmed().toLongLong();
}

void startEditor(QProcess& process)
{
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(MIRELO_EXECUTABLE), {});
    QVERIFY(process.waitForStarted());
}

} // namespace

// Runs the real program more than once, as the user would.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartEndsSilentlyAndStaleLockIsTakenOver();
    void aFileThatCannotBeHandedOverIsReported();
};

void TestSingleInstance::secondStartEndsSilentlyAndStaleLockIsTakenOver()
{
    qputenv("WINDIR", QFile::encodeName(mirelo::test::testHome() + QStringLiteral("/win")));

    QProcess first;
    startEditor(first);
    QVERIFY(QTest::qWaitFor([&] { return lockHolder() == first.processId(); }, 20000));

    QProcess second;
    startEditor(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(lockHolder(), first.processId());

    // A killed instance leaves its lock behind; the next start takes it over.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(lockPath()));

    QProcess third;
    startEditor(third);
    QVERIFY(QTest::qWaitFor([&] { return lockHolder() == third.processId(); }, 20000));
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    QVERIFY(third.waitForFinished());
}

// The lock is held, but nothing listens for a second start (an instance that is still starting,
// or one that hangs): a second start without a file ends as before; one with a file says that
// the file did not reach the running program, rather than ending as if it had.
void TestSingleInstance::aFileThatCannotBeHandedOverIsReported()
{
    qputenv("WINDIR", QFile::encodeName(mirelo::test::testHome() + QStringLiteral("/win")));
    QLockFile held(lockPath());
    QVERIFY(held.tryLock(0));

    QProcess plain;
    startEditor(plain);
    QVERIFY(plain.waitForFinished(20000));
    QCOMPARE(plain.exitCode(), 0);

    QProcess withFile;
    withFile.start(QStringLiteral(MIRELO_EXECUTABLE), {QStringLiteral("/tmp/handed.eep")});
    QVERIFY(withFile.waitForStarted());
    QByteArray said;
    QVERIFY(QTest::qWaitFor(
        [&] {
            said += withFile.readAllStandardError();
            return said.contains("could not be handed to the running program");
        },
        20000));
    QVERIFY2(said.contains("/tmp/handed.eep"), said.constData());
    // Its box waits for a click, which no one gives here; what it said is enough.
    QCOMPARE(withFile.state(), QProcess::Running);
    withFile.kill();
    QVERIFY(withFile.waitForFinished());
}

MIRELO_TEST_MAIN_CORE(TestSingleInstance)
#include "test_singleinstance.moc"
