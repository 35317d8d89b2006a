// The settings' one home: the keys as earlier runs wrote them, the file read like any file from
// outside, and made for the user alone.

#include "settings.h"
#include "plantedfile.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using mirelo::Settings;
using mirelo::SettingsFileProblem;

namespace {

// Parent of the program's own folder and also the place of the organisation's file, so the tests
// build both paths from it.
QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// QSettings on Unix keeps its file at <config>/<organisation>/<application>.conf; here both names
// are Mirelo.
QString settingsPath()
{
    return configFolder() + QStringLiteral("/Mirelo/Mirelo.conf");
}

// Keeps the permission bits together with set-user-id, set-group-id and sticky, so an unexpected
// special bit fails the comparison too. A path that cannot be examined gives -1, which equals no
// real mode.
int modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A folder that could not be made shows up as a failed open, and a short write counts as failure.
// The file closes on return, which flushes the text before the caller reads it.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Whatever the folder holds under "<stem>-damaged-...".
QStringList setAsideIn(const QString& folder, const QString& stem)
{
    // QDir lists pipes only with QDir::System, so without that flag a pipe that was set aside
    // would not be found.
    return QDir(folder).entryList({stem + QStringLiteral("-damaged-*.conf")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

} // namespace

// Settings objects live in short blocks or single statements, so each is gone before the file it
// wrote is examined or another one reads it.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keysAsEarlierRunsWroteThem();
    void defaultsWithoutAFile();
    void madeForTheUserAlone();
    void whatIsNoSettingsFileIsSetAside_data();
    void whatIsNoSettingsFileIsSetAside();
    void theOrganisationsFileIsLookedAtToo();
};

void TestSettings::init()
{
    // Deletes the whole config folder before each test and each data row, so the location must be
    // one made for the test and never a user's real one.
    QDir(configFolder()).removeRecursively();
    // Made again because theOrganisationsFileIsLookedAtToo() puts a pipe straight into it, and
    // mkfifo() creates no folders.
    QVERIFY(QDir().mkpath(configFolder()));
}

// A file that earlier runs wrote, by hand here: every key is read where it always was, and what
// is written leaves the rest as it was.
void TestSettings::keysAsEarlierRunsWroteThem()
{
    QVERIFY(writeText(settingsPath(), "[Settings]\n"
                                      "OPEN_DIR=/patterns/a.eep\n"
                                      "SAVE_DIR=/patterns/b.eep\n"
                                      "LANGUAGE=en\n"
                                      "RECENT_FILES=/patterns/a.eep, /patterns/c.eep\n"
                                      "VERIFY_AFTER_WRITE=true\n"
                                      "MAIN_WINDOW_PLACE=@Rect(10 20 300 400)\n"
                                      "MAIN_WINDOW_MAXIMIZED=false\n"
                                      "OTHER=kept\n"
                                      "[Ports]\n"
                                      "COM2=/dev/ttyS0\n"
                                      "COM9=/dev/ttyACM1\n"
                                      "COM0=/dev/never\n"
                                      "COM3=\n"
                                      "PRINTER=/dev/lp0\n"));
    // Both must name the file written above, or the checks through plain QSettings further down
    // would look at another one.
    QCOMPARE(Settings::fileName(), settingsPath());
    QCOMPARE(QSettings().fileName(), settingsPath());
    {
        const Settings settings;
        QCOMPARE(settings.lastOpenedFile(), QStringLiteral("/patterns/a.eep"));
        QCOMPARE(settings.lastSavedFile(), QStringLiteral("/patterns/b.eep"));
        QCOMPARE(settings.languageCode(), QStringLiteral("en"));
        // QSettings splits an unquoted value at its commas and drops the blank after them, so one
        // line gives two names.
        QCOMPARE(settings.recentFiles(), (QStringList{"/patterns/a.eep", "/patterns/c.eep"}));
        QVERIFY(settings.verifiesAfterWrite());
        // @Rect is the text form QSettings uses for a QRect: x, y, width, height.
        QCOMPARE(settings.mainWindowPlace(), std::optional(QRect(10, 20, 300, 400)));
        QVERIFY(!settings.mainWindowMaximised());
        // Of the five entries under [Ports] two remain: COM0 has no valid number, COM3 names no
        // device, and PRINTER is not a COM entry.
        const QMap<int, QString> ports{{2, QStringLiteral("/dev/ttyS0")},
                                       {9, QStringLiteral("/dev/ttyACM1")}};
        QCOMPARE(settings.portDevices(), ports);
    }
    {
        Settings settings;
        settings.setLastOpenedFile(QStringLiteral("/patterns/new.eep"));
        // An empty code removes the key instead of storing an empty value, as the contains() check
        // below shows.
        settings.setLanguageCode({});
        QVERIFY(settings.rememberPortDevice(4, QStringLiteral("/dev/ttyUSB7")));
    }
    // Reads by key name through plain QSettings, so a key misspelt alike in a getter and its
    // setter would still be noticed.
    QSettings raw;
    QCOMPARE(raw.value("Settings/OPEN_DIR").toString(), QStringLiteral("/patterns/new.eep"));
    QVERIFY(!raw.contains("Settings/LANGUAGE"));
    // No getter was asked for this key, yet it has to survive the writing. COM2 likewise stays
    // when COM4 is added beside it.
    QCOMPARE(raw.value("Settings/OTHER").toString(), QStringLiteral("kept"));
    QCOMPARE(raw.value("Ports/COM2").toString(), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(raw.value("Ports/COM4").toString(), QStringLiteral("/dev/ttyUSB7"));
}

void TestSettings::defaultsWithoutAFile()
{
    {
        const Settings settings;
        QCOMPARE(settings.lastOpenedFile(), QString());
        QCOMPARE(settings.recentFiles(), QStringList());
        QCOMPARE(settings.languageCode(), QString());
        QVERIFY(!settings.verifiesAfterWrite());
        QCOMPARE(settings.mainWindowPlace(), std::nullopt);
        QVERIFY(settings.portDevices().isEmpty());
    }
    // Reading writes nothing.
    QVERIFY(!QFileInfo::exists(settingsPath()));
    // The folder must be absent too, since making it would already be a trace of mere reading.
    QVERIFY(!QFileInfo::exists(QFileInfo(settingsPath()).absolutePath()));
    // A missing file is the normal first start and not a problem to report.
    QCOMPARE(Settings::checkFiles(), std::nullopt);
}

// The file holds the names of the user's work: neither it nor its folder is anyone else's
// business, whatever the umask says.
void TestSettings::madeForTheUserAlone()
{
    // Under 022 a file made with the usual 0666 ends as 0644 and a folder made with 0777 as 0755.
    // Finding 0600 and 0700 therefore shows that the modes do not come from the umask.
    const mode_t before = ::umask(022);
    {
        Settings().setVerifiesAfterWrite(true);
    }
    ::umask(before);
    QCOMPARE(modeOf(settingsPath()), 0600);
    QCOMPARE(modeOf(QFileInfo(settingsPath()).absolutePath()), 0700);
    QVERIFY(Settings().verifiesAfterWrite());
    // Written again, it stays so.
    {
        // A save may replace the file by a new one, which would get a mode of its own, so the mode
        // is checked after a second write as well.
        Settings().setVerifiesAfterWrite(false);
    }
    QCOMPARE(modeOf(settingsPath()), 0600);
}

void TestSettings::whatIsNoSettingsFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    // An ordinary open of a pipe for reading blocks until a writer comes, so a check that did this
    // would hang instead of failing.
    QTest::newRow("a pipe, which would hold the start for ever") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a sparse file of 2 GB") << "huge";
}

void TestSettings::whatIsNoSettingsFileIsSetAside()
{
    QFETCH(QString, kind);
    const QString path = settingsPath();
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(mirelo::test::plantNoFile(path, kind));

    const std::optional<SettingsFileProblem> problem = Settings::checkFiles();
    QVERIFY(problem);
    // The huge one is a regular file and fails only by its size; the pipe and the folder fail by
    // their type.
    QCOMPARE(problem->kind, kind == "huge" ? SettingsFileProblem::Kind::TooLarge
                                           : SettingsFileProblem::Kind::NotAFile);
    QCOMPARE(problem->fileName, path);
    // The part after "damaged-" is not known beforehand, so the folder is listed and the one name
    // found there is compared with the reported one.
    const QStringList setAside = setAsideIn(folder, QStringLiteral("Mirelo"));
    QCOMPARE(setAside.size(), 1);
    QCOMPARE(problem->setAsideName, folder + u'/' + setAside.first());
    QVERIFY(!QFileInfo::exists(path));
    // Said once: the next look finds nothing wrong.
    QCOMPARE(Settings::checkFiles(), std::nullopt);

    // The defaults, and the settings work again from here on.
    {
        Settings settings;
        QCOMPARE(settings.lastOpenedFile(), QString());
        settings.setLastOpenedFile(QStringLiteral("/patterns/a.eep"));
    }
    // A regular file now stands where the pipe, the folder or the oversized file was, so the path
    // was really freed for writing.
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(Settings().lastOpenedFile(), QStringLiteral("/patterns/a.eep"));
}

// Qt reads the organisation's file beside the program's folder as well.
void TestSettings::theOrganisationsFileIsLookedAtToo()
{
    const QString path = configFolder() + QStringLiteral("/Mirelo.conf");
    // Returns 0 only if the pipe was newly made, so the test cannot go on with something left at
    // that path.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    {
        // Would wait for a writer for ever if Qt opened it.
        Settings().setLastSavedFile(QStringLiteral("/patterns/b.eep"));
    }
    // checkFiles() is not called in this test: using a Settings object is enough to have the pipe
    // moved away.
    QVERIFY(!QFileInfo::exists(path));
    // The renamed pipe stays in the folder it was found in, one level above the program's own
    // settings folder.
    QCOMPARE(setAsideIn(configFolder(), QStringLiteral("Mirelo")).size(), 1);
    QCOMPARE(Settings().lastSavedFile(), QStringLiteral("/patterns/b.eep"));
}

MIRELO_TEST_MAIN_CORE(TestSettings)
#include "test_settings.moc"
