/*
 * Checks the list of recently used files, which lives in the application's settings and not in the
 * test object. Names go in through addRecentFile() and come back from recentFiles(), newest first,
 * at most eight, with no file listed twice. The last test writes the settings file by hand to see
 * what reading makes of odd values. The tests share these settings, so init() empties them before
 * each test and each table row.
 */
#include "recentfiles.h"
#include "settings.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>

using namespace mirelo;

namespace {

QString settingsFile()
{
    return QSettings().fileName();
}

// Puts raw INI text in the place of the settings file. sync() comes first so that changes Qt still
// holds are written out before the text is replaced, not on top of it. Returning closes the file,
// so the text is complete before the caller reads it.
void writeSettingsText(const QByteArray& text)
{
    QSettings().sync();
    QFile file(settingsFile());
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Both ends are included: names(3, 10) gives the eight names p3 to p10.
QStringList names(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n) {
        list << QStringLiteral("/patterns/p%1.eep").arg(n);
    }
    return list;
}

} // namespace

class TestRecentFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newestFirstAndAtMostEight();
    void oneEntryAFile();
    void removedAndCleared();
    void whatTheSettingsHoldIsChecked_data();
    void whatTheSettingsHoldIsChecked();
};

void TestRecentFiles::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestRecentFiles::newestFirstAndAtMostEight()
{
    QCOMPARE(recentFiles(), QStringList());
    for (const QString& name : names(1, 10)) {
        addRecentFile(name);
    }
    // Ten go in and eight stay: p1 and p2, the oldest, drop out, and the list runs from p10 down
    // to p3.
    QStringList expected = names(3, 10);
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(recentFiles(), expected);

    // Used again: to the front, from wherever it stood.
    addRecentFile(QStringLiteral("/patterns/p5.eep"));
    QCOMPARE(recentFiles().first(), QStringLiteral("/patterns/p5.eep"));
    QCOMPARE(recentFiles().size(), 8);
    QCOMPARE(recentFiles().count(QStringLiteral("/patterns/p5.eep")), 1);

    // Remembered between runs, as a list in the settings.
    QCOMPARE(QSettings().value(QStringLiteral("Settings/RECENT_FILES")).toStringList(),
             recentFiles());
}

void TestRecentFiles::oneEntryAFile()
{
    addRecentFile(QStringLiteral("/patterns/./a.eep"));
    addRecentFile(QStringLiteral("/patterns//a.eep"));
    QCOMPARE(recentFiles(), QStringList{QStringLiteral("/patterns/a.eep")});
    // A relative name, as Open takes it, from the current folder.
    addRecentFile(QStringLiteral("b.eep"));
    QCOMPARE(recentFiles().first(), QDir::current().absoluteFilePath(QStringLiteral("b.eep")));
}

void TestRecentFiles::removedAndCleared()
{
    // Fills another key, Settings/OPEN_DIR, which clearing the list must not touch.
    Settings().setLastOpenedFile(QStringLiteral("/patterns/a.eep"));
    for (const QString& name : names(1, 3)) {
        addRecentFile(name);
    }
    removeRecentFile(QStringLiteral("/patterns/p2.eep"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(recentFiles(), (QStringList{"/patterns/p3.eep", "/patterns/p1.eep"}));
    removeRecentFile(QStringLiteral("/patterns/none.eep"));
    QCOMPARE(recentFiles().size(), 2);
    clearRecentFiles();
    QCOMPARE(recentFiles(), QStringList());
    QVERIFY(!QSettings().contains(QStringLiteral("Settings/RECENT_FILES")));
    // The rest of the settings stays.
    QCOMPARE(QSettings().value(QStringLiteral("Settings/OPEN_DIR")).toString(), QStringLiteral("/patterns/a.eep"));
}

void TestRecentFiles::whatTheSettingsHoldIsChecked_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    // Qt reads a value without a comma as a plain string and one with commas as a list; both have
    // to work.
    QTest::newRow("one name") << QByteArray("RECENT_FILES=/a.eep") << QStringList{"/a.eep"};
    QTest::newRow("a list") << QByteArray("RECENT_FILES=/a.eep, /b.eep")
                            << QStringList{"/a.eep", "/b.eep"};
    QTest::newRow("a name with a comma, quoted") << QByteArray("RECENT_FILES=\"/a,b.eep\", /c.eep")
                                                 << QStringList{"/a,b.eep", "/c.eep"};
    QTest::newRow("relative and empty names left out")
        << QByteArray("RECENT_FILES=a.eep, , /b.eep, ../c.eep") << QStringList{"/b.eep"};
    QTest::newRow("a name twice") << QByteArray("RECENT_FILES=/a.eep, /b.eep, /a.eep")
                                  << QStringList{"/a.eep", "/b.eep"};
    // The first eight are kept in the order written, unlike names added one by one, where the last
    // eight stay.
    QTest::newRow("ten names") << QByteArray("RECENT_FILES=") + names(1, 10).join(", ").toUtf8()
                               << names(1, 8);
    QTest::newRow("nothing") << QByteArray("RECENT_FILES=") << QStringList();
    QTest::newRow("a number") << QByteArray("RECENT_FILES=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)")
                              << QStringList();
    // A backslash in an INI key separates groups, so this sets RECENT_FILES/x, and RECENT_FILES
    // itself has no value.
    QTest::newRow("a map") << QByteArray("RECENT_FILES\\x=/a.eep") << QStringList();
}

void TestRecentFiles::whatTheSettingsHoldIsChecked()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    writeSettingsText("[Settings]\n" + line + "\nOPEN_DIR=/x.eep\n");
    QCOMPARE(recentFiles(), expected);
    // A new file goes in front of what could be read.
    addRecentFile(QStringLiteral("/new.eep"));
    // With ten names in the file, p1 to p8 are read, and the new name then pushes out p8; mid()
    // does the same to the expected list.
    QCOMPARE(recentFiles(), (QStringList{"/new.eep"} + expected).mid(0, 8));
    QCOMPARE(QSettings().value(QStringLiteral("Settings/OPEN_DIR")).toString(), QStringLiteral("/x.eep"));
}

MIRELO_TEST_MAIN_CORE(TestRecentFiles)
#include "test_recentfiles.moc"
