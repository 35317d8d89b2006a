/*
 * Checks how a second start of the program hands its request, a file to open or just coming to the
 * front, to the running instance over a local socket. The message format is tested by itself
 * first, then HandOverServer against good, malformed, silent and too many clients, then the
 * sender's outcomes. Most server tests listen on the socket in the folder init() makes, attach
 * their spies and only then send. Senders that need an answer run in another thread, because the
 * server works in the event loop of this one. The test program also serves as its own client when
 * started with --child.
 */
#include "handover.h"
#include "handoversender.h"
#include "platform.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

using mirelo::HandOverRequest;
using mirelo::HandOverServer;

// requestReceived carries a HandOverRequest, and QSignalSpy keeps it in a QVariant, from which the
// tests take it back with value().
Q_DECLARE_METATYPE(mirelo::HandOverRequest)

namespace {

// A raw client: connects, sends `bytes` and, unless told to stay, closes its end.
std::unique_ptr<QLocalSocket> sendRaw(const QString& name, const QByteArray& bytes,
                                      bool stay = false)
{
    // Gives null if no connection comes about within 5 seconds. With `stay` the connection lasts
    // only as long as the caller keeps the returned socket, since destroying it closes it.
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    if (!socket->waitForConnected(5000)) {
        return nullptr;
    }
    socket->write(bytes);
    socket->waitForBytesWritten(5000);
    if (!stay) {
        socket->disconnectFromServer();
    }
    return socket;
}

// Gives the nine permission bits, or -1 if the path cannot be examined. Masked with 077, -1 is not
// zero, so a missing file also fails a check that others have no rights.
int permissionsOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// "--child NAME FILE": a second start's hand-over, as whoever runs it; prints what happened.
int sendChild(int argc, char** argv)
{
    // The four are the program itself, --child, the socket name and the file.
    if (argc != 4) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    const mirelo::HandOverOutcome outcome = mirelo::sendHandOver(
        QString::fromLocal8Bit(argv[2]), HandOverRequest{QString::fromLocal8Bit(argv[3])}, 5000);
    // The exit code is 0 either way; the parent tells the outcome by whether the output begins
    // with "refused: ".
    std::fputs(outcome.taken() ? "sent" : qPrintable(QStringLiteral("refused: ") + outcome.systemError),
               stdout);
    return 0;
}

// A whole message: the bytes and the zero byte that ends them.
QByteArray ended(const QByteArray& bytes)
{
    // Appended as a character, because a zero inside a plain string literal would end the text
    // there. An empty argument gives the single zero byte.
    return bytes + '\0';
}

} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void messagesRoundTrip_data();
    void messagesRoundTrip();
    void namesTheMessageCannotCarry_data();
    void namesTheMessageCannotCarry();
    void malformedMessagesAreRefused_data();
    void malformedMessagesAreRefused();
    void socketLivesWhereOnlyTheUserReaches();
    void aSecondStartsRequestArrives_data();
    void aSecondStartsRequestArrives();
    void theServerRefusesWhatIsNoRequest_data();
    void theServerRefusesWhatIsNoRequest();
    void aSilentConnectionIsDroppedAfterItsTime();
    void onlyAFewConnectionsAtOnce();
    void aListenerThatNeverAnswersIsNoHandOver();
    void aStaleSocketIsReplaced();
    void anotherUserCannotReachIt();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Gives a new path for each test and data row, as init() replaces the folder.
    QString socketName() const { return m_dir->filePath(QStringLiteral("mirelo.socket")); }
};

// The folder is limited to its owner, which is what keeps other users from the socket in
// anotherUserCannotReachIt().
void TestHandOver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A request without a file name becomes "show", one with a name becomes "open", a line feed and
// the name in UTF-8.
void TestHandOver::messagesRoundTrip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("to the front alone") << QString() << ended("mirelo:show");
    QTest::newRow("a file") << "/home/user/pattern.eep"
                            << ended("mirelo:open\n/home/user/pattern.eep");
    QTest::newRow("a Japanese name with blanks")
        << "/home/user/点滅 パターン.eep"
        << ended(QByteArray("mirelo:open\n/home/user/") + QString("点滅 パターン.eep").toUtf8());
    QTest::newRow("a line feed in the name") << "/tmp/a\nb.eep" << ended("mirelo:open\n/tmp/a\nb.eep");
    // The limit is 4096 bytes with the closing zero. "mirelo:open" and its line feed take 12, the
    // slash 1 and the zero 1, which leaves 4082 for the rest of the name.
    QTest::newRow("the longest name that fits")
        << "/" + QString(4096 - 12 - 2, 'a')
        << ended(QByteArray("mirelo:open\n/") + QByteArray(4096 - 12 - 2, 'a'));
}

// Tests both directions, so that an error made alike in encoding and decoding does not cancel
// itself out.
void TestHandOver::messagesRoundTrip()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, message);
    QCOMPARE(mirelo::encodeHandOver(HandOverRequest{fileName}), std::optional(message));
    const std::optional<HandOverRequest> back = mirelo::decodeHandOver(message);
    QVERIFY(back);
    QCOMPARE(back->fileName, fileName);
}

void TestHandOver::namesTheMessageCannotCarry_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("relative") << "pattern.eep";
    // The zero is joined on as a QChar, since a literal would stop at it. The message could not
    // carry it, because a zero byte marks the end.
    QTest::newRow("a zero character") << QString("/tmp/a") + QChar(0) + "b";
    QTest::newRow("one byte too long") << "/" + QString(4096 - 12 - 1, 'a');
    // Each of these characters takes three bytes in UTF-8, so 1400 of them are 4200 bytes, over
    // the limit of 4096 although the character count is well below it.
    QTest::newRow("too long in UTF-8, not in characters") << "/" + QString(1400, QChar(0x70B9));
}

void TestHandOver::namesTheMessageCannotCarry()
{
    QFETCH(QString, fileName);
    QVERIFY(!mirelo::encodeHandOver(HandOverRequest{fileName}));
}

void TestHandOver::malformedMessagesAreRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only the end") << ended({});
    QTest::newRow("without its end") << QByteArray("mirelo:show");
    // 12 bytes of "mirelo:open" and line feed, the slash, 4083 letters and the zero make 4097, one
    // more than allowed.
    QTest::newRow("4,097 bytes") << ended(QByteArray("mirelo:open\n/") + QByteArray(4096 - 12 - 1, 'a'));
    QTest::newRow("another program's text") << ended("GET / HTTP/1.1\r\n\r\n");
    QTest::newRow("show with a line end") << ended("mirelo:show\n");
    QTest::newRow("open without a name") << ended("mirelo:open\n");
    QTest::newRow("open without its line end") << ended("mirelo:open/tmp/a.eep");
    QTest::newRow("a relative name") << ended("mirelo:open\npattern.eep");
    QTest::newRow("a zero byte in the name") << ended(QByteArray("mirelo:open\n/tmp/a\0b", 19));
    QTest::newRow("not UTF-8") << ended("mirelo:open\n/tmp/\xff\xfe.eep");
    // E7 82 are the first two bytes of a three-byte character, as in E7 82 B9, so the text ends in
    // the middle of it.
    QTest::newRow("a cut UTF-8 character") << ended("mirelo:open\n/tmp/\xe7\x82");
    QTest::newRow("upper case") << ended("MIRELO:SHOW");
}

void TestHandOver::malformedMessagesAreRefused()
{
    QFETCH(QByteArray, message);
    QVERIFY(!mirelo::decodeHandOver(message));
}

void TestHandOver::socketLivesWhereOnlyTheUserReaches()
{
    // The test's runtime folder is private (mode 0700): the socket lies there.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QCOMPARE(mirelo::platform::handOverSocketName(), runtime + "/mirelo.socket");

    // A runtime folder others may enter is not used: a folder of the user's own instead.
    QTemporaryDir open;
    // The hex digits are Qt's owner, user, group and others, so this is mode 0755: others can
    // enter and list the folder.
    QVERIFY(QFile::setPermissions(open.path(), QFile::Permissions(0x7755)));
    QTemporaryDir temp;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    // Sends the substitute folder into a temporary one that is removed at the end of the test.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // A failed check returns from the test at once. The guard still puts the environment back, on
    // which the following tests depend.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qunsetenv("TMPDIR");
    });
    // Has to be asked after both variables are set, since the answer depends on them.
    const QFileInfo socket(mirelo::platform::handOverSocketName());
    QCOMPARE(socket.fileName(), QStringLiteral("mirelo.socket"));
    QVERIFY(socket.absolutePath() != open.path());
    // The slash makes sure the folder lies inside `temp` and is not a neighbour whose name merely
    // begins alike.
    QVERIFY(socket.absolutePath().startsWith(temp.path() + '/'));
    QCOMPARE(permissionsOf(socket.absolutePath()), 0700);
    // The folder exists before any server listens, so asking for the name has already created it,
    // and as a real folder instead of a link to somewhere else.
    QCOMPARE(socket.dir().exists() && !QFileInfo(socket.absolutePath()).isSymLink(), true);

    // The socket itself is the user's alone as well.
    HandOverServer server;
    QVERIFY(server.listen(socketName()));
    QCOMPARE(permissionsOf(socketName()) & 077, 0);
}

void TestHandOver::aSecondStartsRequestArrives_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("a file") << "/home/user/パターン.eep";
    QTest::newRow("the front alone") << QString();
}

void TestHandOver::aSecondStartsRequestArrives()
{
    QFETCH(QString, fileName);
    HandOverServer server;
    QVERIFY2(server.listen(socketName()), qPrintable(server.errorString()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);
    QSignalSpy refused(&server, &HandOverServer::messageRefused);

    const mirelo::HandOverOutcome sent =
        mirelo::test::handOverFromAnotherThread(socketName(), HandOverRequest{fileName});
    QVERIFY2(sent.taken(), qPrintable(sent.systemError));
    // The request may have arrived while the sender was being waited for. wait() only notices a
    // signal that is still to come, so the spy is looked at first.
    QVERIFY(!received.isEmpty() || received.wait(10000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).value<HandOverRequest>().fileName, fileName);
    QCOMPARE(refused.count(), 0);
}

// Covers what goes beyond decoding: too much data, bytes after the end, and clients that close
// before the zero byte or without sending anything.
void TestHandOver::theServerRefusesWhatIsNoRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("4,097 bytes")
        << ended(QByteArray("mirelo:open\n/") + QByteArray(4096 - 12 - 1, 'a'));
    QTest::newRow("a megabyte") << QByteArray(1024 * 1024, 'x');
    QTest::newRow("malformed") << ended("mirelo:open\nrelative.eep");
    QTest::newRow("more after its end") << ended("mirelo:show") + "mirelo:show";
    QTest::newRow("the end never comes") << QByteArray("mirelo:show");
    QTest::newRow("nothing at all") << QByteArray();
}

void TestHandOver::theServerRefusesWhatIsNoRequest()
{
    QFETCH(QByteArray, bytes);
    HandOverServer server;
    QVERIFY(server.listen(socketName()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);
    QSignalSpy refused(&server, &HandOverServer::messageRefused);

    // The megabyte is more than the socket takes at once: it keeps sending while the server
    // stops at the limit and hangs up.
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(socketName());
    QVERIFY(socket->waitForConnected(5000));
    socket->write(bytes);
    // Queued bytes are still sent before the connection closes, and the event loop that
    // refused.wait() runs is what moves them along.
    socket->disconnectFromServer();
    QVERIFY(refused.wait(10000));
    QCOMPARE(received.count(), 0);

    // And it still serves the next start.
    QVERIFY(mirelo::test::handOverFromAnotherThread(socketName(), HandOverRequest{"/tmp/a.eep"}).taken());
    QVERIFY(!received.isEmpty() || received.wait(10000));
    // Still the one refusal from before: the good request has not been counted as another.
    QCOMPARE(refused.count(), 1);
}

void TestHandOver::aSilentConnectionIsDroppedAfterItsTime()
{
    HandOverServer server;
    QVERIFY(server.listen(socketName()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);
    QSignalSpy refused(&server, &HandOverServer::messageRefused);

    // A message, but its end never comes.
    const std::unique_ptr<QLocalSocket> silent = sendRaw(socketName(), "mirelo:show", true);
    QVERIFY(silent);
    // The limit itself plus 10 seconds of slack for a slow machine.
    QVERIFY(refused.wait(HandOverServer::messageTimeoutMs + 10000));
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QLocalSocket::UnconnectedState, 10000);
}

void TestHandOver::onlyAFewConnectionsAtOnce()
{
    HandOverServer server;
    QVERIFY(server.listen(socketName()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);
    QSignalSpy refused(&server, &HandOverServer::messageRefused);

    std::vector<std::unique_ptr<QLocalSocket>> open;
    for (int i = 0; i < HandOverServer::connectionLimit; ++i) {
        // "mirelo:" is an unfinished message, so the server keeps waiting for the rest, and each
        // of these connections holds its place until its time runs out.
        open.push_back(sendRaw(socketName(), "mirelo:", true));
        QVERIFY(open.back());
    }
    // The one beyond the limit is turned away at once, not after the others' time, and its
    // sender knows: no answer came.
    const std::unique_ptr<QLocalSocket> extra = sendRaw(socketName(), ended("mirelo:show"), true);
    QVERIFY(extra);
    // Half the time limit is too short for the held connections to expire, so the refusal must be
    // that of the extra one.
    QVERIFY(refused.wait(HandOverServer::messageTimeoutMs / 2));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(received.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(extra->state(), QLocalSocket::UnconnectedState, 10000);
    // The connection was closed without a single byte of answer, which is how the sender learns
    // that its request was not taken.
    QCOMPARE(extra->bytesAvailable(), 0);

    // A second start while they are held.
    QCOMPARE(mirelo::test::handOverFromAnotherThread(socketName(), HandOverRequest{"/tmp/a.eep"})
                 .kind,
             mirelo::HandOverOutcome::Kind::NotAnswered);
    QCOMPARE(received.count(), 0);
}

void TestHandOver::aListenerThatNeverAnswersIsNoHandOver()
{
    // Something listens, takes the message and says nothing: a hung instance, or an instance
    // that does not speak this hand-over.
    QLocalServer mute;
    QVERIFY(mute.listen(socketName()));
    const QString name = socketName();
    // The short limit of 300 ms is enough, as no answer will come. Reaching a listener is not
    // success: without its answer the outcome stays NotAnswered.
    QCOMPARE(mirelo::test::handOverFromAnotherThread(name, HandOverRequest{"/tmp/a.eep"}, 300).kind,
             mirelo::HandOverOutcome::Kind::NotAnswered);

    // Nothing listening at all.
    mute.close();
    // Can be called in this thread, because there is no server here that would have to answer
    // meanwhile.
    const mirelo::HandOverOutcome none = mirelo::sendHandOver(name, HandOverRequest{});
    QCOMPARE(none.kind, mirelo::HandOverOutcome::Kind::NotReached);
    QVERIFY(!none.systemError.isEmpty());
    QCOMPARE(mirelo::sendHandOver(QString(), HandOverRequest{}).kind,
             mirelo::HandOverOutcome::Kind::NoSocket);
    // Nothing listens here either, yet the outcome is about the name and not NotReached: a name
    // that cannot be sent takes precedence over the connection.
    QCOMPARE(mirelo::sendHandOver(name, HandOverRequest{"relative.eep"}).kind,
             mirelo::HandOverOutcome::Kind::NameNotCarried);
}

// An ordinary bind to a path that already exists fails, so listen() has to deal with the leftover
// file before it can serve.
void TestHandOver::aStaleSocketIsReplaced()
{
    // What a killed instance leaves: a socket file no one listens on.
    QCOMPARE(::mknod(QFile::encodeName(socketName()).constData(), S_IFSOCK | 0600, 0), 0);
    HandOverServer server;
    QVERIFY2(server.listen(socketName()), qPrintable(server.errorString()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);
    QVERIFY(mirelo::test::handOverFromAnotherThread(socketName(), HandOverRequest{}).taken());
    QVERIFY(!received.isEmpty() || received.wait(10000));
}

void TestHandOver::anotherUserCannotReachIt()
{
    HandOverServer server;
    QVERIFY(server.listen(socketName()));
    QSignalSpy received(&server, &HandOverServer::requestReceived);

    // The child program must be reachable for the other user, the socket's folder is not.
    QTemporaryDir programDir;
    const QString program = programDir.filePath(QStringLiteral("test_handover"));
    // Mode 0755: others may read and run the program but not change it.
    const QFile::Permissions enter = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther;
    QVERIFY(QFile::setPermissions(programDir.path(), enter));
    // A copy is used because the test program's own folder may be closed to the other user.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, enter));
    mirelo::test::openUpForOthers(QDir::tempPath(), programDir.path());

    const mirelo::test::UnprivilegedRun other = mirelo::test::runUnprivileged(
        program, {QStringLiteral("--child"), socketName(), QStringLiteral("/tmp/x.eep")});
    // Where no other user can be used, the test is skipped, as a run under the same user would
    // prove nothing.
    if (!other.ran) {
        QSKIP(qPrintable(QStringLiteral("needs an unprivileged user: ") + other.whyNot));
    }
    QVERIFY2(other.output.startsWith("refused: "), other.output.constData());

    // The same user reaches it.
    QVERIFY(mirelo::test::handOverFromAnotherThread(socketName(), HandOverRequest{"/tmp/x.eep"}).taken());
    QVERIFY(!received.isEmpty() || received.wait(10000));
}

MIRELO_TEST_MAIN_CORE_WITH_CHILD(TestHandOver, sendChild)
#include "test_handover.moc"
