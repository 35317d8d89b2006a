/*
 * Checks the text file that keeps the grid's cells for a later start: first encoding and decoding
 * in memory, then saving and reading on disk. The decoder refuses what departs from the encoder's
 * own form, and a file refused on reading is moved aside under another name. clearedTexts() and
 * clearedText() are the same cleared grid, once as cells and once as bytes, and many damage cases
 * are made from the latter. init() gives each test a temporary folder of its own, in which path()
 * names the recovery file. The last tests look at POSIX permissions and links.
 */
#include "recoveryfile.h"
#include "pipeguard.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace mirelo;

namespace {

// Cells run step by step, eight to a step, with mode and time in turn for the four LEDs. An even
// index is therefore a mode, cleared to 0, and an odd one a time, cleared to 1.
GridTexts clearedTexts()
{
    GridTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = i % 2 == 0 ? QStringLiteral("0") : QStringLiteral("1");
    }
    return texts;
}

// What the writer makes of the cleared grid.
QByteArray clearedText()
{
    QByteArray text("Mirelo recovery 1\n");
    for (int step = 0; step < 64; ++step) {
        text += "0\t1\t0\t1\t0\t1\t0\t1\n";
    }
    return text;
}

QByteArray withLine(int line, const QByteArray& replacement)
{
    QList<QByteArray> lines = clearedText().split('\n');
    lines[line - 1] = replacement;
    return lines.join('\n');
}

// Uses lstat() so that a link is judged itself and not what it points to. Gives the permission
// bits, or -1 when the call fails.
int modeOf(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened looks the same as an empty one, so a comparison proves something
// only against bytes that are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files beside the recovery file that a damaged one was moved to.
QStringList setAsideFiles(const QString& folder)
{
    // QDir::System makes QDir list named pipes and links that lead nowhere. Both are set aside in
    // the tests below and would be missing from the list without it.
    return QDir(folder).entryList({QStringLiteral("recovery-damaged-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

} // namespace

class TestRecoveryFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textsComeBackAsTheyWere();
    void textsTheFileCannotHoldAreWrittenEmpty();
    void onlyTheWritersOwnTextIsRead_data();
    void onlyTheWritersOwnTextIsRead();
    void aDamagedFileIsSetAside_data();
    void aDamagedFileIsSetAside();
    void aRecoveryFileIsLeftInPlaceUntilChosen();
    void theFileIsTheUsersAlone();
    void aLinkPutAtTheNameIsReplacedNotFollowed();

private:
    // init() puts a new object here, and deleting the old one removes its folder with whatever the
    // test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("data/recovery.txt")); }
    QString folder() const { return m_dir->filePath(QStringLiteral("data")); }
};

void TestRecoveryFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Makes the folder but no recovery file, so a test starts as if nothing had been saved.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
}

// Cells come back as typed, without a range check: 45 is over the highest time and still returns
// as 45. Index 9 is the first time of step 2, and 511 = 63 * 8 + 7 is the last time of step 64.
void TestRecoveryFile::textsComeBackAsTheyWere()
{
    GridTexts texts = clearedTexts();
    texts[0] = QStringLiteral("5");
    texts[1] = QStringLiteral("007");     // leading zeros, as typed
    texts[3] = QString();                 // an emptied cell
    texts[9] = QStringLiteral("45");      // a time not yet cut by the leave rule
    texts[511] = QStringLiteral("32");    // the last cell a kit's time 32 leaves
    texts[200] = QStringLiteral("0000000000000031"); // the longest text kept as it is
    const QByteArray bytes = encodeRecoveryText(texts);
    // Ties the hand-written text to the encoder byte for byte. The tables below rely on this, as
    // they spoil clearedText() and expect a refusal for the spoiled part alone.
    QCOMPARE(encodeRecoveryText(clearedTexts()), clearedText());
    const std::optional<GridTexts> back = decodeRecoveryText(bytes);
    QVERIFY(back);
    QVERIFY(*back == texts);

    QVERIFY(saveRecoveryFile(path(), texts).ok());
    const RecoveryFileRead read = readRecoveryFile(path());
    QCOMPARE(read.outcome, RecoveryFileRead::Outcome::Found);
    QVERIFY(read.texts == texts);
}

void TestRecoveryFile::textsTheFileCannotHoldAreWrittenEmpty()
{
    // The program writes such texts as their numbers (recoveryTexts()); the file never holds
    // anything but digits.
    GridTexts texts = clearedTexts();
    // A text that does not fit is dropped whole, not cut to its digits or to 16 of them, so 4x
    // must not come back as 4. The cell after the two keeps its text.
    texts[0] = QStringLiteral("4x");
    texts[1] = QStringLiteral("00000000000000020"); // 17 digits
    const std::optional<GridTexts> back = decodeRecoveryText(encodeRecoveryText(texts));
    QVERIFY(back);
    QCOMPARE((*back)[0], QString());
    QCOMPARE((*back)[1], QString());
    QCOMPARE((*back)[2], QStringLiteral("0"));
}

void TestRecoveryFile::onlyTheWritersOwnTextIsRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another header") << withLine(1, "Mirelo recovery 2");
    QTest::newRow("the header alone") << QByteArray("Mirelo recovery 1\n");
    // A step of the cleared grid takes 16 bytes with its line feed, so this removes step 64 and
    // leaves the rest well formed.
    QTest::newRow("a step missing") << clearedText().chopped(16);
    QTest::newRow("the last line end missing") << clearedText().chopped(1);
    QTest::newRow("a line more") << clearedText() + "0\t1\t0\t1\t0\t1\t0\t1\n";
    QTest::newRow("anything after the steps") << clearedText() + "x";
    QTest::newRow("seven texts on a line") << withLine(5, "0\t1\t0\t1\t0\t1\t0");
    QTest::newRow("nine texts on a line") << withLine(5, "0\t1\t0\t1\t0\t1\t0\t1\t0");
    QTest::newRow("a comma for a tab") << withLine(5, "0,1\t0\t1\t0\t1\t0\t1");
    QTest::newRow("a letter") << withLine(5, "0\t1\t0\tA\t0\t1\t0\t1");
    QTest::newRow("a sign") << withLine(5, "0\t+1\t0\t1\t0\t1\t0\t1");
    // The value is just 1, but the text is one digit over the limit of 16: length decides, not the
    // number.
    QTest::newRow("a text of 17 digits") << withLine(5, "0\t00000000000000001\t0\t1\t0\t1\t0\t1");
    QTest::newRow("carriage returns") << QByteArray(clearedText()).replace("\n", "\r\n");
    // The size is given because the constructor would otherwise stop at the zero byte, and the
    // line would be the good one again. Fifteen characters and the zero make 16.
    QTest::newRow("a zero byte") << withLine(64, QByteArray("0\t1\t0\t1\t0\t1\t0\t1\0", 16));
}

void TestRecoveryFile::onlyTheWritersOwnTextIsRead()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeRecoveryText(bytes));
}

// The word tells aDamagedFileIsSetAside() what to put at the path. One without a branch of its
// own, like dangling, ends up in the last else.
void TestRecoveryFile::aDamagedFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("damaged text") << "text";
    QTest::newRow("far too large") << "large";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link that leads nowhere") << "dangling";
    // Even to a good recovery text: the program never makes a link there.
    QTest::newRow("a link to a recovery text") << "link";
}

void TestRecoveryFile::aDamagedFileIsSetAside()
{
    QFETCH(QString, kind);
    // Stays empty for the kinds that have no bytes of their own to compare afterwards.
    QByteArray kept;
    if (kind == QLatin1String("text")) {
        // The last step takes 16 of the 20 bytes, so the file now breaks off inside step 63.
        kept = clearedText().chopped(20);
        QVERIFY(writeFile(path(), kept));
    } else if (kind == QLatin1String("large")) {
        kept = QByteArray(largestRecoveryFileSize + 1, '0');
        QVERIFY(writeFile(path(), kept));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path()));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("elsewhere.txt")), clearedText()));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere.txt")), path()));
    } else {
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), path()));
    }
    const bool pipe = kind == QLatin1String("pipe");
    std::optional<test::PipeGuard> guard;
    if (pipe) {
        // The guard has to be in place before the read. Opening a pipe for reading can block until
        // a writer turns up, and the guard's count shows afterwards whether the pipe was opened.
        guard.emplace(path());
    }

    const RecoveryFileRead read = readRecoveryFile(path());
    QCOMPARE(read.outcome, RecoveryFileRead::Outcome::Damaged);
    QVERIFY(!read.setAsideName.isEmpty());
    // setAsideName is a full path and the listing holds bare names, hence fileName(). The entry
    // has to be the only one.
    QCOMPARE(setAsideFiles(folder()), QStringList{QFileInfo(read.setAsideName).fileName()});
    // Moved, not removed and not opened: the name is free, and what stood there is kept.
    QVERIFY(!QFileInfo(path()).exists() && !QFileInfo(path()).isSymLink());
    if (!kept.isEmpty()) {
        QCOMPARE(fileBytes(read.setAsideName), kept);
    }
    if (guard) {
        QCOMPARE(guard->readerOpens(), 0);
        // The guard lets go of its pipe under the name it was given.
        QVERIFY(QFile::rename(read.setAsideName, path()));
        guard.reset();
        // Moves the pipe aside again: the path must be free for the next read, and the final count
        // of two includes this entry.
        QVERIFY(QFile::rename(path(), read.setAsideName));
    }

    // The next start finds nothing; another damaged one gets a name of its own.
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::None);
    QVERIFY(writeFile(path(), "junk"));
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::Damaged);
    // Two entries mean that the second damaged file did not overwrite the first.
    QCOMPARE(setAsideFiles(folder()).size(), 2);
}

// Reading a good file must not use it up: its bytes stay at the path, so a later read can find
// them again.
void TestRecoveryFile::aRecoveryFileIsLeftInPlaceUntilChosen()
{
    QVERIFY(writeFile(path(), clearedText()));
    QCOMPARE(readRecoveryFile(path()).outcome, RecoveryFileRead::Outcome::Found);
    QCOMPARE(fileBytes(path()), clearedText());
    QVERIFY(setAsideFiles(folder()).isEmpty());
}

// Unsaved work is nobody else's business, whatever the umask says, and whatever mode an older
// file had.
void TestRecoveryFile::theFileIsTheUsersAlone()
{
    // Under 022 a plainly created file comes out as 0644 and a folder as 0755, so the 0600 and
    // 0700 below have to come from the save. The umask belongs to the whole process, so the guard
    // puts it back even when a failed check returns early.
    const mode_t before = ::umask(022);
    const auto restore = qScopeGuard([&] { ::umask(before); });
    // Neither fresh nor Mirelo exists yet, so the save has to make the folders as well.
    const QString fresh = m_dir->filePath(QStringLiteral("fresh/Mirelo/recovery.txt"));
    QVERIFY(saveRecoveryFile(fresh, clearedTexts()).ok());
    QCOMPARE(modeOf(fresh), 0600);
    QCOMPARE(modeOf(QFileInfo(fresh).absolutePath()), 0700);

    QVERIFY(writeFile(path(), "old"));
    // Qt's flags give owner, user, group and others one hex digit each, so 0x6644 is mode 0644.
    // The next line makes sure the wide mode is really set, or the check after the save would
    // prove little.
    QVERIFY(QFile::setPermissions(path(), QFileDevice::Permissions(0x6644)));
    QCOMPARE(modeOf(path()), 0644);
    QVERIFY(saveRecoveryFile(path(), clearedTexts()).ok());
    QCOMPARE(modeOf(path()), 0600);
    QCOMPARE(modeOf(folder()), 0700);
}

// A link put at the recovery file's name while the program runs: the next write replaces the
// link and leaves alone the file it pointed at.
void TestRecoveryFile::aLinkPutAtTheNameIsReplacedNotFollowed()
{
    QVERIFY(saveRecoveryFile(path(), clearedTexts()).ok());
    const QString victim = m_dir->filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeFile(victim, "someone's file\n"));
    // QFile::link() does not replace an existing name, so the recovery file has to go first.
    QVERIFY(QFile::remove(path()));
    QVERIFY(QFile::link(victim, path()));
    QVERIFY(saveRecoveryFile(path(), clearedTexts()).ok());
    QCOMPARE(fileBytes(victim), QByteArray("someone's file\n"));
    QVERIFY(!QFileInfo(path()).isSymLink());
    QCOMPARE(fileBytes(path()), clearedText());
    // modeOf() does not follow links, so this is the mode of the new file at the name itself.
    QCOMPARE(modeOf(path()), 0600);
}

MIRELO_TEST_MAIN_CORE(TestRecoveryFile)
#include "test_recoveryfile.moc"
