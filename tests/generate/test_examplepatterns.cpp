#include "examplepatterns.h"
#include "patternformats.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <set>

using namespace mirelo;

namespace {

QByteArray fileBytes(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QString keptFile(const ExamplePattern& example)
{
    return QDir(QStringLiteral(MIRELO_SOURCE_EXAMPLES))
        .filePath(QString::fromUtf8(example.fileName));
}

QStringList eepFilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.eep")}, QDir::Files);
    names.sort();
    return names;
}

QStringList exampleFileNames()
{
    QStringList names;
    for (const ExamplePattern& e : examplePatterns()) {
        names << QString::fromUtf8(e.fileName);
    }
    names.sort();
    return names;
}

void addExampleRows()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < examplePatterns().size(); ++i) {
        QTest::newRow(examplePatterns()[i].fileName) << static_cast<int>(i);
    }
}

bool makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

} // namespace

class TestExamplePatterns : public QObject
{
    Q_OBJECT

private slots:
    void keptFileIsWhatTheDescriptionMakes_data() { addExampleRows(); }
    void keptFileIsWhatTheDescriptionMakes();
    void opensAndRoundTripsThroughTheWriter_data() { addExampleRows(); }
    void opensAndRoundTripsThroughTheWriter();
    void toolWritesExactlyTheKeptFiles();
    void examplesAreDistinctAndNamed();
    void folderBesideTheProgramInTheBuildTree();
    void folderOfAnInstall();
    void noFolderAnywhere();
};

void TestExamplePatterns::keptFileIsWhatTheDescriptionMakes()
{
    QFETCH(int, index);
    const ExamplePattern& example = examplePatterns().at(std::size_t(index));
    const QByteArray kept = fileBytes(keptFile(example));
    QVERIFY2(!kept.isEmpty(), qPrintable(keptFile(example)));
    // After changing a description: cmake --build build --target update-examples
    QCOMPARE(kept, exampleFileBytes(example));
}

void TestExamplePatterns::opensAndRoundTripsThroughTheWriter()
{
    QFETCH(int, index);
    const ExamplePattern& example = examplePatterns().at(std::size_t(index));
    // The program opens an example with the strict reader: a damaged file would be refused.
    const PatternFileRead read = readPatternFile(keptFile(example), PatternFormat::Eep);
    QVERIFY(read.ok());
    QVERIFY(!read.damaged());
    QVERIFY(read.pattern == example.build());
    // 17 lines, 733 bytes, as the editor saves every pattern; written again, byte for byte.
    const QByteArray kept = fileBytes(keptFile(example));
    QCOMPARE(kept.size(), 733);
    QVERIFY(kept.endsWith(":00000001FF\r\n"));
    QCOMPARE(encodePattern(read.pattern, PatternFormat::Eep), kept);
    // Only the kit's modes and times: the examples show what the kit does.
    for (quint8 b : read.pattern) {
        QVERIFY(patternMode(b) <= 5);
        QVERIFY(patternTime(b) <= 31);
    }
}

void TestExamplePatterns::toolWritesExactlyTheKeptFiles()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess tool;
    tool.start(QStringLiteral(MIRELO_MAKE_EXAMPLES), {out.path()});
    QVERIFY(tool.waitForFinished(-1));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    const QStringList written = eepFilesIn(out.path());
    QCOMPARE(written, exampleFileNames());
    // No stray file in the repository's folder either: every kept file has its description.
    QCOMPARE(eepFilesIn(QStringLiteral(MIRELO_SOURCE_EXAMPLES)), written);
    for (const QString& name : written) {
        QCOMPARE(fileBytes(QDir(out.path()).filePath(name)),
                 fileBytes(QDir(QStringLiteral(MIRELO_SOURCE_EXAMPLES)).filePath(name)));
    }

    // Wrong use says how to use it, and writes nothing.
    QProcess wrong;
    wrong.start(QStringLiteral(MIRELO_MAKE_EXAMPLES), {});
    QVERIFY(wrong.waitForFinished(-1));
    QCOMPARE(wrong.exitCode(), 2);
    QVERIFY(wrong.readAllStandardError().startsWith("usage:"));
}

void TestExamplePatterns::examplesAreDistinctAndNamed()
{
    const auto& list = examplePatterns();
    QVERIFY(list.size() >= 8);
    std::set<QString> names;
    std::set<PatternBytes> patterns;
    PatternBytes cleared;
    cleared.fill(0x1F);
    patterns.insert(cleared);
    for (const ExamplePattern& e : list) {
        QVERIFY(QString::fromUtf8(e.fileName).endsWith(QLatin1String(".eep")));
        QVERIFY(names.insert(QString::fromUtf8(e.name)).second);
        QVERIFY(!QString::fromUtf8(e.description).isEmpty());
        // None is the cleared pattern, and none repeats another.
        QVERIFY2(patterns.insert(e.build()).second, e.fileName);
    }
    QCOMPARE(QString::fromUtf8(list.front().name), QStringLiteral("追いかけ"));
}

void TestExamplePatterns::folderBesideTheProgramInTheBuildTree()
{
    // The build copies the kept files beside the program, so it finds them before installing.
    const QString folder = findExampleFolder(QStringLiteral(MIRELO_BIN_DIR) + QLatin1Char('/'));
    QCOMPARE(folder, QDir::cleanPath(QStringLiteral(MIRELO_BIN_DIR "/examples")));
    QCOMPARE(eepFilesIn(folder), exampleFileNames());
    for (const ExamplePattern& e : examplePatterns()) {
        QCOMPARE(fileBytes(QDir(folder).filePath(QString::fromUtf8(e.fileName))),
                 fileBytes(keptFile(e)));
    }
}

void TestExamplePatterns::folderOfAnInstall()
{
    // The real install rules into a fresh prefix: the program must find what they installed,
    // wherever the layout puts the program and the shared data.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(MIRELO_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(MIRELO_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(-1));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());

    // bin/mirelo is a link to the program in its own folder.
    const QFileInfo program(
        QFileInfo(prefix.filePath(QStringLiteral("bin/mirelo"))).canonicalFilePath());
    QVERIFY(program.isExecutable());
    const QString programFolder = program.absolutePath() + QLatin1Char('/');
    const QString found = findExampleFolder(programFolder);
    QCOMPARE(
        QFileInfo(found).canonicalFilePath(),
        QFileInfo(prefix.filePath(QStringLiteral("share/mirelo/examples"))).canonicalFilePath());
    QCOMPARE(eepFilesIn(found), exampleFileNames());
    for (const ExamplePattern& e : examplePatterns()) {
        QCOMPARE(fileBytes(QDir(found).filePath(QString::fromUtf8(e.fileName))),
                 fileBytes(keptFile(e)));
    }

    // A folder beside the program comes first, as in the build tree.
    QVERIFY(makeFolder(programFolder + QStringLiteral("examples")));
    QCOMPARE(findExampleFolder(programFolder),
             QDir::cleanPath(programFolder + QStringLiteral("examples")));
}

void TestExamplePatterns::noFolderAnywhere()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(QStringLiteral("a/b/c/program"));
    QVERIFY(makeFolder(program));
    QCOMPARE(findExampleFolder(program), QString());
}

MIRELO_TEST_MAIN_CORE(TestExamplePatterns)
#include "test_examplepatterns.moc"
