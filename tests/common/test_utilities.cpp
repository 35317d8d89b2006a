/*
 * Checks the mirelo helpers for seconds texts, folder creation, file existence and the Windows and
 * application folders against real files, mostly in one temporary directory that the tests share.
 * Data-driven tests take their rows from the matching _data function. Helpers that take their path
 * by reference are checked for what they do to the caller's text as well as for their result. The
 * test for an unreadable file starts this same executable again as another user, with "--child"
 * and a path, and reads the answer from the child's output. Tests that change the process's
 * current directory put it back before they check anything.
 */
#include "utilities.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirelo;

namespace {

// Runs as "nobody": prints whether fileExists() holds for argv[2].
int fileExistsChild(int argc, char** argv)
{
    // A missing path gets an exit code of its own, so the parent, which expects 0, can't take it
    // for an answer.
    if (argc < 3) {
        return 2;
    }
    // One digit and no newline: the parent compares the whole output with "0" or "1".
    std::printf("%d", fileExists(QString::fromLocal8Bit(argv[2])) ? 1 : 0);
    return 0;
}

QString sep()
{
    return QString(QDir::separator());
}

// A failed QVERIFY in here returns from this helper only; the calling test runs on, already marked
// as failed. The content reaches the disk when the QFile closes on return.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT
private slots:
    void secondsTexts_data();
    void secondsTexts();
    void ensureFolderExisting_data();
    void ensureFolderExisting();
    void ensureFolderCreatesNestedStepByStep();
    void ensureFolderRefusesUpperCaseA();
    void ensureFolderFailsWhereNothingCanBeCreated();
    void fileExists_data();
    void fileExists();
    void fileExistsIsFalseForAFileTheUserCannotRead();
    void windowsFolderFollowsWindir();
    void appFolderIsCurrentAndEndsInSeparator();

private:
    // Lives as long as the test object, so what one test creates is still there for the next. Each
    // test therefore needs names of its own: the nested-folder test, for one, relies on "x" not
    // existing yet.
    QTemporaryDir m_dir;
};

// The one way every window writes a length in seconds.
void TestUtilities::secondsTexts_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // 15/31 is 0.4838..., cut to two decimals; the next rows show that trailing zeros and a bare
    // decimal point are dropped.
    QTest::newRow("15/31 s") << 15.0 / 31 << "0.48";
    QTest::newRow("one decimal") << 1.5 << "1.5";
    QTest::newRow("whole") << 30.0 << "30";
    QTest::newRow("30/7 s") << 30.0 / 7 << "4.29";
    QTest::newRow("rounds up to whole") << 0.999 << "1";
    // 1.875 has an exact binary form, so this is a true tie.
    QTest::newRow("15/8 s, a half up") << 15.0 / 8 << "1.88";
    // Held as a double a little below the decimal it reads as: rounded as it reads.
    QTest::newRow("2.675 reads 2.68") << 2.675 << "2.68";
    QTest::newRow("0.015 reads 0.02") << 0.015 << "0.02";
}

void TestUtilities::secondsTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(mirelo::secondsText(seconds), text);
}

void TestUtilities::ensureFolderExisting_data()
{
    QTest::addColumn<bool>("isFile");
    QTest::newRow("existing folder") << false;
    QTest::newRow("existing file of that name") << true;
}

void TestUtilities::ensureFolderExisting()
{
    QFETCH(bool, isFile);
    const QString path =
        m_dir.filePath(isFile ? QStringLiteral("afile") : QStringLiteral("afolder"));
    if (isFile) {
        touch(path);
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    QString arg = QDir::toNativeSeparators(path);
    const QString before = arg;
    // Success means only that the name is taken: a regular file there passes too, and must still
    // be a file afterwards.
    QVERIFY(ensureFolder(arg));
    QCOMPARE(arg, before);
    QCOMPARE(QFileInfo(path).isFile(), isFile);
}

void TestUtilities::ensureFolderCreatesNestedStepByStep()
{
    // None of x, y and z exists yet, so a single mkdir of the whole path can't succeed.
    const QString base = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("x")));
    QString path = base + sep() + QStringLiteral("y") + sep() + QStringLiteral("z");
    const QString asGiven = path;
    QVERIFY(ensureFolder(path));
    // The single creation failed, so the caller's text got its trailing separator.
    QCOMPARE(path, asGiven + sep());
    QVERIFY(QFileInfo(asGiven).isDir());

    // A folder one level below an existing one is made in one go and the text stays as it was.
    QString one = asGiven + sep() + QStringLiteral("w");
    const QString oneGiven = one;
    QVERIFY(ensureFolder(one));
    QCOMPARE(one, oneGiven);
    QVERIFY(QFileInfo(oneGiven).isDir());
}

void TestUtilities::ensureFolderRefusesUpperCaseA()
{
    // Relative paths, resolved in the temporary folder, so "A..." would be creatable.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    QString upper = QStringLiteral("Adrive") + sep() + QStringLiteral("temp");
    QString lower = QStringLiteral("adrive") + sep() + QStringLiteral("temp");
    const bool upperOk = ensureFolder(upper);
    const bool lowerOk = ensureFolder(lower);
    const bool upperMade = QFileInfo::exists(QStringLiteral("Adrive"));
    const bool lowerMade = QFileInfo(QStringLiteral("adrive/temp")).isDir();
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // later tests would run in the wrong directory.
    QDir::setCurrent(saved);

    QVERIFY(!upperOk);
    QVERIFY(!upperMade);
    // A refused path keeps its text, with no separator added, unlike a path whose creation was
    // tried and failed.
    QCOMPARE(upper, QStringLiteral("Adrive") + sep() + QStringLiteral("temp"));
    QVERIFY(lowerOk);
    QVERIFY(lowerMade);
}

void TestUtilities::ensureFolderFailsWhereNothingCanBeCreated()
{
    // A regular file in the way of the path: nothing below it can ever be a folder.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    touch(blocker);
    QString path = QDir::toNativeSeparators(blocker + QStringLiteral("/inner/temp"));
    QVERIFY(!ensureFolder(path));
    // The added separator stays even though the call failed, so a caller can't count on its text
    // being unchanged after false.
    QVERIFY(path.endsWith(sep()));
}

void TestUtilities::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("readable file") << "file.eep" << true;
    QTest::newRow("empty file") << "empty.eep" << true;
    QTest::newRow("missing") << "missing.eep" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("empty path") << "" << false;
    // file.eep exists and matches both this pattern and the next, so true would mean the name had
    // been expanded as a wildcard.
    QTest::newRow("wildcard star") << "*.eep" << false;
    QTest::newRow("wildcard question mark") << "file.ee?" << false;
}

void TestUtilities::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    // Runs again for each row: the files are rewritten, and mkdir fails harmlessly once the folder
    // is there.
    touch(m_dir.filePath(QStringLiteral("file.eep")));
    touch(m_dir.filePath(QStringLiteral("empty.eep")), QByteArray());
    QDir(m_dir.path()).mkdir(QStringLiteral("folder"));
    // filePath() with an empty name would give the temporary folder itself, not an empty path.
    const QString path = name.isEmpty() ? QString() : m_dir.filePath(name);
    // Qualified because the test method of the same name hides the free function inside this
    // class.
    QCOMPARE(mirelo::fileExists(path), expected);
}

void TestUtilities::fileExistsIsFalseForAFileTheUserCannotRead()
{
    QTemporaryDir dir(test::testHome() + QStringLiteral("/unreadable-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("locked.eep"));
    touch(path);
    // No read permission for anyone. A test running as root could read the file all the same,
    // hence the child under another user.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    test::openUpForOthers(test::testHome(), dir.path());

    const test::UnprivilegedRun run = test::runUnprivileged(QCoreApplication::applicationFilePath(),
                                                            {QStringLiteral("--child"), path});
    if (!run.ran) {
        QSKIP(qPrintable(QStringLiteral("needs an unprivileged user: ") + run.whyNot));
    }
    // Checked before the output, so that "0" counts only from a child that ran to its end.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, QByteArray("0"));

    // The same file readable again: the child now sees it, so the refusal above was the test.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther);
    const test::UnprivilegedRun readable = test::runUnprivileged(
        QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
    QCOMPARE(readable.output, QByteArray("1"));
}

void TestUtilities::windowsFolderFollowsWindir()
{
    // Set with a trailing slash, which the result must not have: ".../win/" comes back as
    // ".../win".
    qputenv("WINDIR", QFile::encodeName(m_dir.path() + QStringLiteral("/win/")));
    QCOMPARE(windowsFolderPath(), QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/win")));
    qunsetenv("WINDIR");
    // Without it: the program's per-user data folder, inside the test's own home.
    QVERIFY(windowsFolderPath().startsWith(QDir::toNativeSeparators(test::testHome())));
    QVERIFY(!windowsFolderPath().endsWith(sep()));
}

void TestUtilities::appFolderIsCurrentAndEndsInSeparator()
{
    const QString saved = QDir::currentPath();
    // Starts away from the application folder; otherwise the check would pass even if
    // prepareAppFolder() never changed the directory.
    QDir::setCurrent(m_dir.path());
    const QString folder = prepareAppFolder();
    const QString current = QDir::currentPath();
    QDir::setCurrent(saved);
    QCOMPARE(folder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + sep());
    // Canonical paths, since the two may reach the same folder through different symbolic links.
    QCOMPARE(QDir(current).canonicalPath(),
             QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

MIRELO_TEST_MAIN_CORE_WITH_CHILD(TestUtilities, fileExistsChild)
#include "test_utilities.moc"
