#include "testmain.h"

#include <QFile>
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

MIRELO_TEST_MAIN_CORE(TestSingleInstance)
#include "test_singleinstance.moc"
