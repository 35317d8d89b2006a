#include "handover.h"
#include "testmain.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <pwd.h>
#include <unistd.h>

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

// Waits until the process has said `text` on standard error; everything it said.
QByteArray waitToSay(QProcess& process, const QByteArray& text)
{
    QByteArray said;
    [[maybe_unused]] const bool saidIt = QTest::qWaitFor(
        [&] {
            said += process.readAllStandardError();
            return said.contains(text) || process.state() == QProcess::NotRunning;
        },
        30000);
    return said + process.readAllStandardError();
}

// The user another user is, for a folder of theirs in the shared temp folder.
std::optional<uid_t> otherUser()
{
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? std::optional<uid_t>(nobody->pw_uid) : std::nullopt;
}

// Where a session without XDG_RUNTIME_DIR (su, ssh without a session, cron) looks: the shared
// temp folder, here a fresh one of the test's own.
QProcessEnvironment withoutRuntimeFolder(const QString& temp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temp);
    return env;
}

QString userName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

// Runs the real program more than once, as the user would.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartEndsSilentlyAndStaleLockIsTakenOver();
    void aFileThatCannotBeHandedOverIsReported();
    void whatOthersPutInTheSharedTempFolderDecidesNothing_data();
    void whatOthersPutInTheSharedTempFolderDecidesNothing();
    void aHandOverThatIsNotAnsweredIsReported();
    void aNameTheEncodingCannotCarryIsRefused();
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

void TestSingleInstance::whatOthersPutInTheSharedTempFolderDecidesNothing_data()
{
    QTest::addColumn<bool>("ownFolderTaken");
    QTest::newRow("the runtime folder is another user's") << false;
    QTest::newRow("so is the folder the program would make") << true;
}

// Another user made "runtime-<user>" (Qt then has no runtime folder) and left a lock where the
// program used to fall back to, the shared temp folder itself; maybe "mirelo-<uid>" too. The
// program starts all the same: with its lock in a folder of its own, or without hand-over.
void TestSingleInstance::whatOthersPutInTheSharedTempFolderDecidesNothing()
{
    QFETCH(bool, ownFolderTaken);
    const std::optional<uid_t> other = otherUser();
    if (!other) {
        QSKIP("a folder of another user needs root to make (chown)");
    }
    QTemporaryDir temp;
    QVERIFY(QFile::setPermissions(temp.path(), QFileDevice::Permissions(0x7777)));
    const QString foreign = temp.filePath(QStringLiteral("runtime-") + userName());
    QVERIFY(QDir().mkdir(foreign));
    QCOMPARE(::chown(QFile::encodeName(foreign).constData(), *other, *other), 0);
    const QString own = temp.filePath(QStringLiteral("mirelo-%1").arg(::geteuid()));
    if (ownFolderTaken) {
        QVERIFY(QDir().mkdir(own));
        QCOMPARE(::chown(QFile::encodeName(own).constData(), *other, *other), 0);
    }
    // A lock that is held, where a shared name would be.
    QLockFile planted(temp.filePath(QStringLiteral("mirelo.lock")));
    QVERIFY(planted.tryLock(0));

    QProcess editor;
    QProcessEnvironment env = withoutRuntimeFolder(temp.path());
    env.insert(QStringLiteral("WINDIR"), mirelo::test::testHome() + QStringLiteral("/win"));
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(MIRELO_EXECUTABLE), {});
    QVERIFY(editor.waitForStarted());
    if (ownFolderTaken) {
        const QByteArray said = waitToSay(editor, "starting without hand-over");
        QCOMPARE(said.count("starting without hand-over"), 1);
    } else {
        const QString lock = own + QStringLiteral("/mirelo.lock");
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFile file(lock);
                return (file.open(QIODevice::ReadOnly) &&
                        file.readLine().trimmed().toLongLong() == editor.processId()) ||
                       editor.state() == QProcess::NotRunning;
            },
            20000));
        // And a second start reaches it there.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return mirelo::sendHandOver(own + QStringLiteral("/mirelo.socket"),
                                            mirelo::HandOverRequest{}, 1000)
                    .taken();
            },
            20000));
    }
    QCOMPARE(editor.state(), QProcess::Running);
    editor.terminate();
    QVERIFY(editor.waitForFinished());
}

// The running program takes no request (here it is stopped, as a hung one would be): a second
// start with a file waits for the answer within its limit and says that the file did not get
// there, instead of ending as if it had.
void TestSingleInstance::aHandOverThatIsNotAnsweredIsReported()
{
    qputenv("WINDIR", QFile::encodeName(mirelo::test::testHome() + QStringLiteral("/win")));
    QProcess first;
    startEditor(first);
    QVERIFY(QTest::qWaitFor([&] { return lockHolder() == first.processId(); }, 20000));
    // Listening: it answers a request for the front alone.
    const QString socket = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                           QStringLiteral("/mirelo.socket");
    QVERIFY(QTest::qWaitFor(
        [&] { return mirelo::sendHandOver(socket, mirelo::HandOverRequest{}, 1000).taken(); },
        20000));
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);
    const auto resume = qScopeGuard([&] {
        ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
        first.terminate();
        first.waitForFinished();
    });

    QProcess second;
    second.start(QStringLiteral(MIRELO_EXECUTABLE), {QStringLiteral("/tmp/handed.eep")});
    QVERIFY(second.waitForStarted());
    const QByteArray said = waitToSay(second, "could not be handed to the running program");
    QVERIFY2(said.contains("/tmp/handed.eep could not be handed to the running program: "
                           "起動している MIRELO から応答がありません"),
             said.constData());
    // Its box waits for a click, which no one gives here.
    QCOMPARE(second.state(), QProcess::Running);
    second.kill();
    QVERIFY(second.waitForFinished());
}

// A name that is no UTF-8 would come out of the program's decoding as another name: refused.
void TestSingleInstance::aNameTheEncodingCannotCarryIsRefused()
{
    qputenv("WINDIR", QFile::encodeName(mirelo::test::testHome() + QStringLiteral("/win")));
    QProcess editor;
    editor.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                             QStringLiteral("exec \"$0\" \"$(printf '/tmp/bad\\377.eep')\""),
                                             QStringLiteral(MIRELO_EXECUTABLE)});
    QVERIFY(editor.waitForStarted());
    const QByteArray said = waitToSay(editor, "not valid in this system's encoding");
    QVERIFY2(said.contains("the file name is not valid in this system's encoding"),
             said.constData());
    // Refused before anything else: no lock was taken.
    QVERIFY(!QFileInfo::exists(lockPath()) || lockHolder() != editor.processId());
    editor.kill();
    QVERIFY(editor.waitForFinished());
}

MIRELO_TEST_MAIN_CORE(TestSingleInstance)
#include "test_singleinstance.moc"
