// The safe save keeps what it replaces: hard links, owner and group, the old content when the new
// cannot be written whole; and it follows a link in a shared folder only as the kernel's
// protected_symlinks would.

#include "fileaccess.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using mirelo::SaveProblem;

namespace {

constexpr uid_t nobody = 65534;

struct stat statOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

bool changeOwner(const QString& path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// "--child PATH": saves "from another user" into PATH and prints the problem's number.
int saveChild(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    const mirelo::FileSaveResult saved =
        mirelo::saveWholeFile(QFile::decodeName(argv[2]), "saved by another user\n");
    std::printf("%d", int(saved.problem));
    return 0;
}

} // namespace

class TestSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hardLinksStayOneFile();
    void aFailedSaveInPlaceGivesTheOldContentBack();
    void ownerAndGroupAreKept();
    void aFileOfAnotherOwnerIsWrittenInPlace();
    void linksInASharedFolder_data();
    void linksInASharedFolder();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mounted;
};

void TestSafeSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSafeSave::cleanup()
{
    if (!m_mounted.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {m_mounted});
        m_mounted.clear();
    }
}

// A renamed new file would leave the other name with the old content.
void TestSafeSave::hardLinksStayOneFile()
{
    const QString first = path("first.eep");
    const QString second = path("second.eep");
    QVERIFY(writeBytes(first, "old"));
    QVERIFY(QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()),
             0);
    const struct stat before = statOf(first);

    const mirelo::FileSaveResult saved = mirelo::saveWholeFile(first, "new content\n");
    QVERIFY2(saved.ok(), qPrintable(saved.systemError));
    QCOMPARE(bytesOf(first), QByteArray("new content\n"));
    QCOMPARE(bytesOf(second), QByteArray("new content\n"));
    const struct stat after = statOf(first);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, nlink_t(2));
    QCOMPARE(after.st_mode, before.st_mode);
    // Shorter than before: nothing of the old content is left at the end.
    QVERIFY(mirelo::saveWholeFile(second, "n\n").ok());
    QCOMPARE(bytesOf(first), QByteArray("n\n"));
    // No copy of the old content is left behind.
    QCOMPARE(entries(m_dir->path()), (QStringList{"first.eep", "second.eep"}));
}

// Written in place on a disk that runs full on the way: the old content is back, in both names,
// and the copy that held it is gone.
void TestSafeSave::aFailedSaveInPlaceGivesTheOldContentBack()
{
    const QString disk = path("disk");
    QVERIFY(QDir().mkpath(disk));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=12k", "tmpfs", disk});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
        QSKIP(qPrintable(QStringLiteral("a full disk needs a tmpfs mount: ") +
                         QString::fromLocal8Bit(mount.readAllStandardError()).trimmed()));
    }
    m_mounted = disk;
    // Three pages: the file, the copy of its old content, and one taken here; a new content
    // longer than a page finds no room.
    const QString file = disk + "/pattern.eep";
    const QString other = disk + "/other.eep";
    const QByteArray old(100, 'o');
    QVERIFY(writeBytes(file, old));
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()),
             0);
    QVERIFY(writeBytes(disk + "/filler", QByteArray(4096, 'f')));

    const mirelo::FileSaveResult saved = mirelo::saveWholeFile(file, QByteArray(6000, 'n'));
    QCOMPARE(saved.problem, SaveProblem::DiskFull);
    QVERIFY(saved.oldFileKept);
    QCOMPARE(bytesOf(file), old);
    QCOMPARE(bytesOf(other), old);
    QCOMPARE(entries(disk), (QStringList{"filler", "other.eep", "pattern.eep"}));
}

// Saved by root (the only user here who may give a file away): the file stays its owner's.
void TestSafeSave::ownerAndGroupAreKept()
{
    if (::geteuid() != 0) {
        QSKIP("giving a file to another owner needs root");
    }
    const QString file = path("theirs.eep");
    QVERIFY(writeBytes(file, "old"));
    QVERIFY(changeOwner(file, nobody, nobody));
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6640)));
    const mode_t mode = statOf(file).st_mode;

    QVERIFY(mirelo::saveWholeFile(file, "new\n").ok());
    const struct stat after = statOf(file);
    QCOMPARE(after.st_uid, nobody);
    QCOMPARE(after.st_gid, gid_t(nobody));
    QCOMPARE(after.st_mode, mode);
    QCOMPARE(bytesOf(file), QByteArray("new\n"));
    QCOMPARE(entries(m_dir->path()), QStringList{"theirs.eep"});
}

// A shared group folder: another user, in the group, saves a file of its owner's. A new file
// would be theirs, and its owner could no longer write it; so it is written in place.
void TestSafeSave::aFileOfAnotherOwnerIsWrittenInPlace()
{
    if (::geteuid() != 0) {
        QSKIP("a file of another owner needs root to set up; covered by the hard-link case");
    }
    const QString program = path("test_safesave");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFileDevice::Permissions(0x7555)));
    mirelo::test::openUpForOthers(QDir::tempPath(), m_dir->path());
    const QString shared = path("shared");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(changeOwner(shared, 0, nobody));
    QVERIFY(QFile::setPermissions(shared, QFileDevice::Permissions(0x7775)));
    const QString file = shared + "/pattern.eep";
    QVERIFY(writeBytes(file, "old"));
    QVERIFY(changeOwner(file, 0, nobody));
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6664)));

    const mirelo::test::UnprivilegedRun other =
        mirelo::test::runUnprivileged(program, {QStringLiteral("--child"), file});
    if (!other.ran) {
        QSKIP(qPrintable(QStringLiteral("needs an unprivileged user: ") + other.whyNot));
    }
    QCOMPARE(other.output, QByteArray::number(int(SaveProblem::None)));
    QCOMPARE(bytesOf(file), QByteArray("saved by another user\n"));
    const struct stat after = statOf(file);
    QCOMPARE(after.st_uid, uid_t(0));
    QCOMPARE(after.st_gid, gid_t(nobody));
    QCOMPARE(after.st_mode & 07777, mode_t(0664));
    QCOMPARE(entries(shared), QStringList{"pattern.eep"});
}

void TestSafeSave::linksInASharedFolder_data()
{
    QTest::addColumn<bool>("linkOfAnother");
    QTest::addColumn<bool>("folderOfTheLinksOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("the user's own link") << false << false << true;
    QTest::newRow("another user's link") << true << false << false;
    QTest::newRow("the link of the folder's owner") << true << true << true;
}

// In a sticky folder everyone may write into (/tmp), anyone may leave a link named like the
// file a user is about to save, pointing at one of the user's own files.
void TestSafeSave::linksInASharedFolder()
{
    QFETCH(bool, linkOfAnother);
    QFETCH(bool, folderOfTheLinksOwner);
    QFETCH(bool, followed);
    if (linkOfAnother && ::geteuid() != 0) {
        QSKIP("a link of another user needs root to make (lchown)");
    }
    const QString shared = path("shared");
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    if (folderOfTheLinksOwner) {
        QVERIFY(changeOwner(shared, nobody, nobody));
    }
    const QString victim = path("mine.eep");
    QVERIFY(writeBytes(victim, "the user's own work\n"));
    const QString link = shared + "/shared.eep";
    QVERIFY(QFile::link(victim, link));
    if (linkOfAnother) {
        QVERIFY(changeOwner(link, nobody, nobody));
    }

    const mirelo::FileSaveResult saved = mirelo::saveWholeFile(link, "a pattern\n");
    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        QVERIFY2(saved.ok(), qPrintable(saved.systemError));
        QCOMPARE(bytesOf(victim), QByteArray("a pattern\n"));
    } else {
        QCOMPARE(saved.problem, SaveProblem::ForeignLink);
        QVERIFY(saved.oldFileKept);
        QCOMPARE(bytesOf(victim), QByteArray("the user's own work\n"));
    }
    QCOMPARE(entries(shared), QStringList{"shared.eep"});
}

MIRELO_TEST_MAIN_CORE_WITH_CHILD(TestSafeSave, saveChild)
#include "test_safesave.moc"
