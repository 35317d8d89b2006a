// mirelo-cli as a script runs it: the real executable, its exit status and its two streams,
// against virtual kits on pseudo-terminals.

#include "pattern.h"
#include "pattern.h"
#include "eepcodec.h"
#include "kitsimprocess.h"
#include "plantedfile.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using mirelo::test::KitSim;

namespace {

// The kit stores something other than what it acknowledged, at pattern byte N.
const QString storeWrongFault = QStringLiteral("--store-wrong");

// A status of -1 means that the program did not end by itself in time or crashed. No test expects
// that value, so such a run fails at the first comparison.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// `standardOutput`: a file the output goes to, as a shell's ">" sends it, in place of a pipe.
Run cli(const QStringList& arguments, const QStringList& environment = {},
        const QString& standardOutput = {})
{
    // The arguments reach the executable as a list without a shell, so names with blanks need no
    // quoting. The child inherits the current folder, which init() sets to the test's own.
    QProcess process;
    if (!standardOutput.isEmpty()) {
        // With a file in place of the pipe, Run::out stays empty and the test has to look into the
        // file.
        process.setStandardOutputFile(standardOutput, QIODevice::Truncate);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Mappings from the caller's own environment would send the tests to real ports.
    for (int n = 1; n <= 4; ++n) {
        env.remove(QStringLiteral("MIRELO_COM%1").arg(n));
    }
    // A search for kits sees the test's own devices only, never the machine's adapters.
    env.insert(QStringLiteral("MIRELO_PROBE_DEVICES"), QString());
    // Entries are NAME=value and must contain the sign. The split is at the first one, so a value
    // may hold more of them. They are applied last and can therefore replace the empty
    // MIRELO_PROBE_DEVICES set above.
    for (const QString& entry : environment) {
        const qsizetype eq = entry.indexOf(u'=');
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MIRELO_CLI_PATH), arguments);
    Run run;
    // The longest case waits out the 5 s limit of a read.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        // The status is still -1 here. A program that is still running is killed when the QProcess
        // is destroyed.
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Modes run through 0 to 7 and times through 1 to 32. With offset 3, byte 0 is mode 3, time 4 and
// byte 1 is mode 4, time 11. The sequence repeats after 32 bytes, so a swapped or shifted byte
// shows unless it moved by a multiple of 32.
QByteArray distinctPattern(int offset)
{
    QByteArray bytes(mirelo::patternByteCount, '\0');
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        bytes[i] =
            static_cast<char>(mirelo::patternByte((i + offset) % 8, 1 + (i * 7 + offset) % 32));
    }
    return bytes;
}

// The bytes go into a table of fixed size without a check, so there may be at most
// patternByteCount of them; a shorter array leaves zeros at the end.
QByteArray eepFor(const QByteArray& bytes)
{
    mirelo::PatternBytes table{};
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return mirelo::eepFileText(table);
}

// Empty both for an empty file and for one that cannot be opened; where absence matters, the tests
// ask for the file's existence.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The memory is filled before the start, so the kit holds the pattern from its first exchange. On
// failure the reason is printed and the result is null, which callers must check. The returned
// pointer owns the kit; tests stop it before they read eeprom() or received().
std::unique_ptr<KitSim> startKit(const QStringList& options = {},
                                 const QByteArray& eeprom = distinctPattern(5))
{
    auto kit = std::make_unique<KitSim>();
    if (!kit->setEeprom(eeprom) || !kit->start(options)) {
        qWarning("%s", qPrintable(kit->errorString()));
        return nullptr;
    }
    return kit;
}

QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    // The output ends with a line end, which leaves an empty last piece to skip. A line that is no
    // JSON object is kept as an empty object, so it still counts and fails the checks on its
    // values.
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty()) {
            objects.append(QJsonDocument::fromJson(line).object());
        }
    }
    return objects;
}

} // namespace

// The tests hold the program to four exit statuses: 0 for success; 1 when a kit fails, differs or
// is not found; 2 for wrong usage, including a file name that cannot be used; 3 when a file or the
// output fails. Results belong on standard output, and messages on standard error.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wrongUsage_data();
    void wrongUsage();
    void helpAndVersion();
    void fileFailures_data();
    void fileFailures();
    void damagedEepIsRefusedUnlessLenient_data();
    void damagedEepIsRefusedUnlessLenient();
    void convertRoundTrips();
    void convertedEepIsReadByHexTools();
    void showPrintsTheGrid();
    void fileWithoutExtension_data();
    void fileWithoutExtension();
    void info_data();
    void info();
    void readIntoEachFormat();
    void readToStandardOutput();
    void writeThenVerify();
    void comPortsFollowTheEditorsMapping();
    void restore();
    void kitFailures_data();
    void kitFailures();
    void verificationCatchesAKitThatStoresSomethingElse();
    void threeKitsAtOnce();
    void oneFailingKitAmongOthers();
    void jsonResultPerPort();
    void progressOnATerminal_data();
    void progressOnATerminal();
    void portsProbe();
    void portAllWritesEveryKitAndOnlyThose();
    void portAllReadsEachKitIntoItsOwnFile();
    void portAllWithoutAKit();
    void outputThatIsLostFailsTheRun_data();
    void outputThatIsLostFailsTheRun();
    void settingsFileThatIsNoFile_data();
    void settingsFileThatIsNoFile();
    void namesAreTakenAsTheSystemGivesThem();
    void aRelativeDeviceIsAPath();

private:
    // Gives the absolute name of something in the test's folder, for the checks made in this
    // process; arguments mostly use the bare name, which the child resolves against the current
    // folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A small tmpfs inside the test's folder, filled to the last byte; empty when it cannot be
    // mounted (not root).
    QString fullDisk(QString& whyNot);
    std::unique_ptr<QTemporaryDir> m_dir;
    // Set while a file system is mounted and cleared by cleanup(); empty means that there is
    // nothing to unmount.
    QString m_mounted;
};

// Qt Test calls this before each test and before each of its data rows, so no row sees another
// row's files.
void TestCli::init()
{
    // The new folder is made before the assignment removes the old one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The executable inherits this folder, so "a.eep" in the arguments and path("a.eep") are the
    // same file.
    QDir::setCurrent(m_dir->path());
}

// No kit is started for these rows: the arguments must be refused before any port is opened. The
// second column is just a fragment of the message, enough to tell one complaint from another.
void TestCli::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("no command") << QStringList() << "no command";
    QTest::newRow("unknown command") << QStringList{"flash"} << "unknown command";
    QTest::newRow("option before the command")
        << QStringList{"--port", "COM1", "read"} << "command comes first";
    QTest::newRow("unknown option") << QStringList{"read", "--port", "COM1", "--fast"} << "fast";
    QTest::newRow("write without a file") << QStringList{"write", "--port", "COM1"} << "one file";
    QTest::newRow("write without a port") << QStringList{"write", "a.eep"} << "needs --port";
    QTest::newRow("a port the editor has no name for")
        << QStringList{"info", "--port", "COM9"} << "COM1 to COM4";
    QTest::newRow("a file of no known kind") << QStringList{"show", "pattern.hex"} << ".eep, .bin";
    QTest::newRow("show takes no port")
        << QStringList{"show", "a.eep", "--port", "COM1"} << "no --port";
    QTest::newRow("convert needs two files") << QStringList{"convert", "a.eep"} << "two files";
    QTest::newRow("several ports read to standard output")
        << QStringList{"read", "--port", "COM1", "--port", "COM2"} << "needs --output";
    // /dev/null exists and can be opened, so the refusal can only come from the repetition.
    QTest::newRow("one device named twice")
        << QStringList{"info", "--port", "/dev/null", "--port", "/dev/null"} << "named twice";
    QTest::newRow("no-verify outside write")
        << QStringList{"restore", "--port", "COM1", "--no-verify"} << "no --no-verify";
    QTest::newRow("all with another port")
        << QStringList{"info", "--port", "all", "--port", "COM1"} << "name no other port";
    QTest::newRow("every kit read to standard output")
        << QStringList{"read", "--port", "all"} << "needs --output";
    QTest::newRow("probe outside ports")
        << QStringList{"info", "--port", "COM1", "--probe"} << "no --probe";
    QTest::newRow("lenient where no file is read")
        << QStringList{"read", "--port", "COM1", "--lenient"} << "read takes no --lenient";
}

void TestCli::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = cli(arguments);
    QCOMPARE(run.status, 2);
    // A script that reads standard output must not take a usage message for a result.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("mirelo-cli: "), run.err.constData());
    QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
}

void TestCli::helpAndVersion()
{
    const Run help = cli({"--help"});
    QCOMPARE(help.status, 0);
    // Each command has to be named in the general help, and so has the section on exit statuses.
    for (const char* command : {"ports", "info", "read", "write", "verify", "restore", "show",
                                "convert", "Exit status"}) {
        QVERIFY2(help.out.contains(command), command);
    }
    // write without a file is wrong usage elsewhere in these tests; --help must win over the
    // missing arguments.
    const Run one = cli({"write", "--help"});
    QCOMPARE(one.status, 0);
    QVERIFY(one.out.contains("--no-verify"));
    QVERIFY(one.out.contains("--lenient"));
    const Run version = cli({"--version"});
    QCOMPARE(version.status, 0);
    QVERIFY(version.out.startsWith("mirelo-cli "));
}

// Exit status 3, nothing sent to the kit, and the name of the file in the message.
void TestCli::fileFailures_data()
{
    // KIT in the arguments is replaced by the device of a running kit.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content"); // of "in.*" when not empty
    QTest::addColumn<QString>("says");
    QTest::newRow("show, no such file") << QStringList{"show", "missing.eep"} << QByteArray()
                                        << "missing.eep: cannot read: no such file";
    QTest::newRow("show, a folder")
        << QStringList{"show", "folder.eep"} << QByteArray() << "folder";
    QTest::newRow("show, a pipe: refused before anything reads it")
        << QStringList{"show", "fifo.eep"} << QByteArray() << "not a regular file";
    // One byte short of the 256 that a .bin must have.
    QTest::newRow(".bin of the wrong size")
        << QStringList{"show", "in.bin"} << QByteArray(255, 'x') << "255 bytes";
    QTest::newRow(".csv without its header")
        << QStringList{"show", "in.csv"} << QByteArray("1,2,3,4,5,6,7,8\n") << "line 1";
    QTest::newRow(".csv with a time of 33")
        << QStringList{"show", "in.csv"}
        << QByteArray("LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,LED4 mode,"
                      "LED4 time\n0,33,0,1,0,1,0,1\n")
        << "line 2, column 2 (LED1 time)";
    QTest::newRow(".eep with a line that is no record")
        << QStringList{"show", "in.eep"} << QByteArray("hello\r\n") << "not a .eep pattern";
    // The input is a valid pattern of 256 bytes, here and in the pipe row below, so the failure
    // must come from the place the output goes to.
    QTest::newRow("convert into a missing folder")
        << QStringList{"convert", "in.bin", "no/such/folder/out.eep"} << QByteArray(256, '\x11')
        << "the folder does not exist";
    QTest::newRow("convert onto a pipe: no plain file is put in its place")
        << QStringList{"convert", "in.bin", "fifo.eep"} << QByteArray(256, '\x11')
        << "something that is not a file";
    QTest::newRow("write, no such file")
        << QStringList{"write", "missing.eep", "--port", "KIT"} << QByteArray() << "missing.eep";
    QTest::newRow("read into a missing folder")
        << QStringList{"read", "--port", "KIT", "-o", "no/such/out.bin"} << QByteArray()
        << "the folder does not exist";
}

void TestCli::fileFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    QVERIFY(QDir(m_dir->path()).mkdir("folder.eep"));
    // Opening a pipe that has no writer blocks. A program that opened it before checking would
    // hang until the limit in cli() and come back with status -1 instead of 3.
    QVERIFY(::mkfifo(QFile::encodeName(path("fifo.eep")).constData(), 0600) == 0);
    // All three names get the same content; the row's arguments decide which one is used.
    for (const char* name : {"in.bin", "in.csv", "in.eep"}) {
        if (!content.isEmpty()) {
            QVERIFY(writeFile(path(name), content));
        }
    }
    const auto kit = startKit();
    QVERIFY(kit);
    arguments.replaceInStrings(QStringLiteral("KIT"), kit->devicePath());
    const Run run = cli(arguments);
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    QVERIFY(kit->stop());
    // The file is checked before the kit is addressed, so a bad one must not cost the kit a single
    // byte.
    if (arguments.first() == QLatin1String("write")) {
        QVERIFY(kit->received().isEmpty());
    }
    // Still no regular file: the conversion onto it must not have replaced the pipe.
    QVERIFY(QFileInfo(path("fifo.eep")).isFile() == false);
}

void TestCli::damagedEepIsRefusedUnlessLenient_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("lenient");
    // Four commands, each refused and then lenient, give eight rows.
    for (const bool lenient : {false, true}) {
        const char* how = lenient ? "--lenient: read with a warning" : "refused";
        QTest::addRow("show, %s", how) << QStringList{"show", "damaged.eep"} << lenient;
        QTest::addRow("write, %s", how)
            << QStringList{"write", "damaged.eep", "--port", "KIT"} << lenient;
        QTest::addRow("verify, %s", how)
            << QStringList{"verify", "damaged.eep", "--port", "KIT"} << lenient;
        QTest::addRow("convert, %s", how) << QStringList{"convert", "damaged.eep", "out.eep"}
                                          << lenient;
    }
}

// A .eep with a wrong checksum on line 3 and a record named twice on line 5 (so that the slots
// of the record it replaced are named by none): refused with exit status 3, each problem with
// its first line, before any kit is touched; with --lenient, read as the editor reads it.
void TestCli::damagedEepIsRefusedUnlessLenient()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, lenient);
    const QByteArray pattern = distinctPattern(3);
    QList<QByteArray> lines = eepFor(pattern).split('\n');
    // A record is a colon, 2 digits of length, 4 of address, 2 of type and 32 of data, 41
    // characters in all, so index 41 is the first digit of the checksum. Choosing between '1' and
    // '0' makes sure that the digit changes.
    lines[2][41] = lines[2][41] == '0' ? '1' : '0';
    // The second record, for 0010, takes the place of the fifth, for 0040. Slots 0x10 to 0x1F are
    // then named twice and 0x40 to 0x4F not at all.
    lines[4] = lines[1];
    QVERIFY(writeFile(path("damaged.eep"), lines.join('\n')));
    // What the editor's Open shows of it: the pattern, with the slots of the fifth record
    // cleared and the second record's slots named twice, by the same bytes.
    QByteArray shown = pattern;
    // Only the missing record leaves a trace in the pattern; the wrong checksum does not change
    // what is read.
    for (int slot = 0x40; slot < 0x50; ++slot) {
        shown[slot] = static_cast<char>(mirelo::clearedPatternByte);
    }
    // verify compares with a kit that holds it; write changes one that holds something else.
    const bool verifying = arguments.first() == QLatin1String("verify");
    const auto kit = startKit({}, verifying ? shown : distinctPattern(5));
    QVERIFY(kit);
    arguments.replaceInStrings(QStringLiteral("KIT"), kit->devicePath());
    if (lenient) {
        arguments.append("--lenient");
    }
    const Run run = cli(arguments);
    QVERIFY(kit->stop());
    const QByteArray problems = "line 3: the checksum does not match; line 5: the record at 0010 "
                                "names slots an earlier record named; 16 slots are named by no "
                                "record (the first 0040)";
    if (!lenient) {
        QCOMPARE(run.status, 3);
        QVERIFY(run.out.isEmpty());
        // The whole message is compared, so each problem has to appear once and in the order of
        // the file.
        QCOMPARE(run.err, "mirelo-cli: damaged.eep: a damaged .eep pattern: " + problems +
                              " (--lenient reads it as the editor does)\n");
        // Holds for write and verify alike: not even a command letter may reach the kit.
        QVERIFY(kit->received().isEmpty());
        QVERIFY(!QFileInfo::exists(path("out.eep")));
        return;
    }
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY2(run.err.startsWith("mirelo-cli: warning: damaged.eep: read as the editor reads it, "
                                "though damaged: " + problems + "\n"),
             run.err.constData());
    // verify needs no check of its own here, since status 0 already says that the kit's pattern
    // equals what was read from the file.
    if (arguments.first() == QLatin1String("write")) {
        QCOMPARE(kit->eeprom(), shown);
    }
    if (arguments.first() == QLatin1String("convert")) {
        // What the program writes is whole: read again, without a word.
        QCOMPARE(fileBytes(path("out.eep")), eepFor(shown));
        const Run again = cli({"show", "out.eep"});
        QCOMPARE(again.status, 0);
        QVERIFY(again.err.isEmpty());
    }
}

// Every byte value survives every conversion, and a .eep made by the CLI is the editor's file
// byte for byte.
void TestCli::convertRoundTrips()
{
    // All 256 values occur once, in falling order from 0xFF to 0x00.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<char>(255 - i);
    }
    QVERIFY(writeFile(path("start.bin"), all));
    // Each file is converted into the next. The six steps cover every direction between the three
    // formats: bin to eep, eep to csv, csv to bin, bin to csv, csv to eep and eep to bin.
    const QStringList chain{"start.bin", "a.eep", "b.csv", "c.bin", "d.csv", "e.eep", "f.bin"};
    for (int i = 0; i + 1 < chain.size(); ++i) {
        const Run run = cli({"convert", chain[i], chain[i + 1], "--quiet"});
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
    QCOMPARE(fileBytes(path("f.bin")), all);
    QCOMPARE(fileBytes(path("a.eep")), eepFor(all));
    QCOMPARE(fileBytes(path("e.eep")), eepFor(all));
    QCOMPARE(fileBytes(path("b.csv")), fileBytes(path("d.csv")));
    const QList<QByteArray> lines = fileBytes(path("b.csv")).split('\n');
    QCOMPARE(lines.size(), 66); // header, 64 steps, and the empty rest after the last line end
    QCOMPARE(lines[0], QByteArray("LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,"
                                  "LED4 mode,LED4 time"));
    // Step 1: bytes 0xFF, 0xFE, 0xFD, 0xFC.
    QCOMPARE(lines[1], QByteArray("7,1,7,2,7,3,7,4"));
}

void TestCli::convertedEepIsReadByHexTools()
{
    const QString srecCat = QStandardPaths::findExecutable("srec_cat");
    if (srecCat.isEmpty()) {
        // The tool is optional: without it the test is skipped and not failed.
        QSKIP("srec_cat (package srecord) is needed for the independent check of .eep files");
    }
    const QByteArray pattern = distinctPattern(9);
    QVERIFY(writeFile(path("in.bin"), pattern));
    QVERIFY(cli({"convert", "in.bin", "out.eep"}).status == 0);
    // The .eep holds each byte pair swapped; srec_cat swaps them back.
    QProcess srec;
    srec.start(srecCat,
               {path("out.eep"), "-intel", "-byte-swap", "2", "-o", path("srec.bin"), "-binary"});
    QVERIFY(srec.waitForFinished(30000));
    QCOMPARE(srec.exitCode(), 0);
    // srec_cat can warn and still exit with 0, so its silence is checked separately.
    QVERIFY2(srec.readAllStandardError().isEmpty(), "srec_cat warned");
    QCOMPARE(fileBytes(path("srec.bin")), pattern);
}

void TestCli::showPrintsTheGrid()
{
    // 0x1F is mode 0 with 31 stored, which is shown as time 1.
    QByteArray bytes(256, '\x1f');
    // The last byte of the pattern, at index 255. Time 32 is stored as 0, the case a plain print
    // of the stored bits would get wrong.
    bytes[mirelo::patternIndex(63, 3)] = static_cast<char>(mirelo::patternByte(5, 32));
    QVERIFY(writeFile(path("p.bin"), bytes));
    const Run run = cli({"show", "p.bin"});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    // Two heading lines, 64 steps, and the empty piece after the last line end. Step n is
    // therefore at index n + 1.
    QCOMPARE(lines.size(), 2 + 64 + 1);
    // simplified() folds the padding between columns, so the test does not depend on their width.
    QCOMPARE(lines[2].simplified(), QByteArray("1 0 1 0 1 0 1 0 1"));
    QCOMPARE(lines[65].simplified(), QByteArray("64 0 1 0 1 0 1 5 32"));

    const Run json = cli({"show", "p.bin", "--json"});
    QCOMPARE(json.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(object.value("steps").toArray().size(), 64);
    // A step is a flat array of mode and time for each LED in turn, so index 6 is the mode of LED
    // 4.
    QCOMPARE(object.value("steps").toArray().at(63).toArray().at(6).toInt(), 5);
}

// The editor saves a name as it was typed, so "pattern" may hold any of the three forms.
void TestCli::fileWithoutExtension_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments"); // "IN" is the file without an extension
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QByteArray pattern = distinctPattern(3);
    QTest::newRow(".eep text") << eepFor(pattern) << QStringList{"convert", "IN", "out.bin"} << 0
                               << QString();
    QTest::newRow("256 bytes") << pattern << QStringList{"convert", "IN", "out.bin"} << 0
                               << QString();
    // A .eep also begins with a colon. The length of exactly 256 bytes has to decide before the
    // first character does.
    QByteArray colonFirst = pattern;
    colonFirst[0] = ':';
    QTest::newRow("256 bytes beginning with a colon: still the bytes")
        << colonFirst << QStringList{"convert", "IN", "out.bin"} << 0 << QString();
    // The empty content tells the test to make the .csv text by running the program itself.
    QTest::newRow(".csv text") << QByteArray() << QStringList{"convert", "IN", "out.bin"} << 0
                               << QString();
    QTest::newRow("text that is none of them: refused as .csv, with its line")
        << QByteArray("hello\n") << QStringList{"show", "IN"} << 3
        << "IN: not a .csv pattern: line 1";
    // The file must be refused before the port is opened: a failure at /dev/null would give status
    // 1, not 3.
    QTest::newRow("a broken .eep: refused as .eep")
        << QByteArray(":1000000\r\n") << QStringList{"write", "IN", "--port", "/dev/null"} << 3
        << "IN: not a .eep pattern";
    // What is read can be recognised by its content, but for a file to write only the name can
    // tell the format, so this is wrong usage.
    QTest::newRow("a file to write needs its extension")
        << pattern << QStringList{"convert", "IN", "out"} << 2 << "out: unknown kind of file";
}

void TestCli::fileWithoutExtension()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    const QByteArray pattern = distinctPattern(3);
    if (content.isEmpty()) {
        QVERIFY(writeFile(path("p.bin"), pattern));
        QCOMPARE(cli({"convert", "p.bin", "p.csv"}).status, 0);
        content = fileBytes(path("p.csv"));
    }
    QVERIFY(writeFile(path("IN"), content));
    const Run run = cli(arguments);
    QCOMPARE(run.status, status);
    if (status == 0) {
        // Content of 256 bytes is itself the expected result. That matters in the colon row, whose
        // first byte differs from the pattern.
        QByteArray expected = pattern;
        if (content.size() == 256) {
            expected = content;
        }
        QCOMPARE(fileBytes(path("out.bin")), expected);
    } else {
        QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    }
}

void TestCli::info_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("a kit") << QStringList();
    // What it said before the port was opened is not taken for the reply.
    QTest::newRow("a chatty kit") << QStringList{"--garbage"};
}

void TestCli::info()
{
    QFETCH(QStringList, options);
    // The firmware text is 12 characters long, and its two blanks in a row must come through
    // unchanged.
    const auto kit = startKit(options + QStringList{"--firmware", "MIRELO  1.23"});
    QVERIFY(kit);
    const Run run = cli({"info", "--port", kit->devicePath()});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, kit->devicePath().toUtf8() + ": MIRELO  1.23\n");
    // Not a terminal: nothing but results.
    QVERIFY(run.err.isEmpty());
}

void TestCli::readIntoEachFormat()
{
    const QByteArray inKit = distinctPattern(2);
    const auto kit = startKit({}, inKit);
    QVERIFY(kit);
    // The same kit answers all three reads in turn.
    for (const char* name : {"kit.eep", "kit.bin", "kit.csv"}) {
        const Run run = cli({"read", "--port", kit->devicePath(), "-o", name});
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.out, kit->devicePath().toUtf8() + ": read into " + name + "\n");
    }
    QCOMPARE(fileBytes(path("kit.eep")), eepFor(inKit));
    QCOMPARE(fileBytes(path("kit.bin")), inKit);
    // The .csv is checked by way of a .bin, which can be compared with the kit's bytes directly.
    QVERIFY(cli({"convert", "kit.csv", "csv.bin"}).status == 0);
    QCOMPARE(fileBytes(path("csv.bin")), inKit);
    QVERIFY(kit->stop());
    // One command letter for each read. The conversion in between does not touch the kit.
    QCOMPARE(kit->received(), QByteArray("RRR"));
}

void TestCli::readToStandardOutput()
{
    const QByteArray inKit = distinctPattern(4);
    const auto kit = startKit({}, inKit);
    QVERIFY(kit);
    const Run run = cli({"read", "--port", kit->devicePath()});
    QCOMPARE(run.status, 0);
    // The output is the .eep text and nothing else: a result line mixed into it would spoil the
    // file a shell writes.
    QCOMPARE(run.out, eepFor(inKit));
}

void TestCli::writeThenVerify()
{
    const QByteArray pattern = distinctPattern(7);
    QVERIFY(writeFile(path("p.eep"), eepFor(pattern)));
    const auto kit = startKit();
    QVERIFY(kit);
    const Run write = cli({"write", "p.eep", "--port", kit->devicePath()});
    QVERIFY2(write.status == 0, write.err.constData());
    QCOMPARE(write.out, kit->devicePath().toUtf8() + ": written and verified\n");
    // --quiet drops the result line of a success, so the status alone carries the answer.
    const Run verify = cli({"verify", "p.eep", "--port", kit->devicePath(), "--quiet"});
    QCOMPARE(verify.status, 0);
    QVERIFY(verify.out.isEmpty());
    const Run noVerify = cli({"write", "p.eep", "--port", kit->devicePath(), "--no-verify"});
    QCOMPARE(noVerify.status, 0);
    QVERIFY(kit->stop());
    // Read after the kit has stopped, when no more bytes can arrive.
    QCOMPARE(kit->eeprom(), pattern);
    // A write and its read-back, a read, and a write alone.
    QCOMPARE(kit->received(), "W" + pattern + "R" + "R" + "W" + pattern);

    // Another file no longer matches: the first difference is named.
    QByteArray other = pattern;
    // Step index 11, LED index 2 is byte 46. With offset 7 the pattern has mode (46 + 7) % 8 = 5
    // and time 1 + (322 + 7) % 32 = 10 there, so mode 4, time 20 is a real difference. Messages
    // count from 1 and call it step 12, LED 3.
    other[mirelo::patternIndex(11, 2)] = static_cast<char>(mirelo::patternByte(4, 20));
    QVERIFY(writeFile(path("other.bin"), other));
    // The first kit has been stopped, so a second one is started with the pattern already in it.
    const auto again = startKit({}, pattern);
    QVERIFY(again);
    const Run differs = cli({"verify", "other.bin", "--port", again->devicePath()});
    QCOMPARE(differs.status, 1);
    QVERIFY(differs.out.isEmpty());
    QVERIFY2(differs.err.contains("differs from other.bin: step 12, LED 3: mode 4 time 20 "
                                  "expected"),
             differs.err.constData());
}

void TestCli::comPortsFollowTheEditorsMapping()
{
    const auto kit = startKit();
    QVERIFY(kit);
    const QString mapping = QStringLiteral("MIRELO_COM3=") + kit->devicePath();
    // The port is given in small letters and must come back as COM3 in the output.
    const Run run = cli({"info", "--port", "com3"}, {mapping});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "COM3 (" + kit->devicePath().toUtf8() + "): KITSIM V1.00\n");
    const Run ports = cli({"ports"}, {mapping});
    QCOMPARE(ports.status, 0);
    QVERIFY2(ports.out.contains("COM3  " + kit->devicePath().toUtf8() + "  present"),
             ports.out.constData());
}

void TestCli::restore()
{
    const auto kit = startKit();
    QVERIFY(kit);
    const Run run = cli({"restore", "--port", kit->devicePath()});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains("default pattern restored and verified"));
    QVERIFY(kit->stop());
    QCOMPARE(kit->eeprom(), QByteArray(256, '\xff'));
    // To the kit a restore is an ordinary write, here of 256 bytes of 0xFF, followed by the read
    // that verifies it.
    QCOMPARE(kit->received(), "W" + QByteArray(256, '\xff') + "R");
}

void TestCli::kitFailures_data()
{
    // The kit's options count bytes from 0 and the messages from 1: a wrong acknowledgement at 10
    // is reported for byte 11, and a hang-up at 50 for byte 51.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kitOptions");
    QTest::addColumn<QString>("says");
    QTest::newRow("info, a silent kit") << QStringList{"info"} << QStringList{"--silent"}
                                        << "no firmware text: 0 of 12 bytes within 1 s";
    QTest::newRow("read, wrong terminator")
        << QStringList{"read", "-o", "k.bin"} << QStringList{"--wrong-terminator"}
        << "did not end with \"@\"";
    QTest::newRow("write, wrong acknowledgement of byte 10")
        << QStringList{"write", "p.bin"} << QStringList{"--wrong-ack", "10"}
        << "write, byte 11 of 256: acknowledged with something other than \"w\"";
    QTest::newRow("write, the kit hangs up at byte 50")
        << QStringList{"write", "p.bin"} << QStringList{"--hangup-at", "50"} << "write, byte 51";
    // The reply to a read is 257 bytes long: the 256 of the pattern and the closing "@".
    QTest::newRow("restore, a short read-back")
        << QStringList{"restore"} << QStringList{"--short-read"} << "256 of 257 bytes within 5 s";
    // The empty option list makes the test use a path where no device exists.
    QTest::newRow("no such device") << QStringList{"info"} << QStringList{} << "cannot open";
}

void TestCli::kitFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kitOptions);
    QFETCH(QString, says);
    QVERIFY(writeFile(path("p.bin"), distinctPattern(1)));
    const auto kit = startKit(kitOptions);
    QVERIFY(kit);
    const QString device = kitOptions.isEmpty() ? path("no-such-device") : kit->devicePath();
    const Run run = cli(arguments + QStringList{"--port", device});
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // One line: the program, the port, what went wrong.
    QVERIFY2(run.err.startsWith("mirelo-cli: " + device.toUtf8() + ": "), run.err.constData());
    QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    // A script can treat each line as one failure, so a single failing port may not write two.
    QCOMPARE(run.err.count('\n'), 1);
    // Matters in the row that reads into k.bin: the failed read must not leave a file that looks
    // like a pattern.
    QVERIFY(!QFile::exists(path("k.bin")));
}

void TestCli::verificationCatchesAKitThatStoresSomethingElse()
{
    const QByteArray pattern = distinctPattern(3);
    QVERIFY(writeFile(path("p.csv"), QByteArray()));
    QVERIFY(writeFile(path("p.bin"), pattern));
    QVERIFY(cli({"convert", "p.bin", "p.csv"}).status == 0);
    // Step index 20, LED index 1 is byte 81, reported as step 21, LED 2.
    const int wrongAt = mirelo::patternIndex(20, 1);
    const auto kit = startKit({storeWrongFault, QString::number(wrongAt)});
    QVERIFY(kit);
    const Run run = cli({"write", "p.csv", "--port", kit->devicePath(), "--json"});
    QCOMPARE(run.status, 1);
    // The message for people goes to standard error even with --json, which shapes standard output
    // only.
    QVERIFY2(run.err.contains("verification failed"), run.err.constData());
    QVERIFY2(run.err.contains("step 21, LED 2"), run.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    // The default of true makes a missing "ok" fail the test; with a default of false it would
    // pass unseen.
    QCOMPARE(result.value("ok").toBool(true), false);
    QCOMPARE(result.value("stage").toString(), QStringLiteral("verify"));
    QCOMPARE(result.value("difference").toObject().value("step").toInt(), 21);
    QCOMPARE(result.value("difference").toObject().value("led").toInt(), 2);

    // Without the read-back the same kit passes for written.
    const Run unverified = cli({"write", "p.csv", "--port", kit->devicePath(), "--no-verify"});
    // The kit acknowledges the bytes as usual, so nothing but the read-back can find the wrong
    // one.
    QCOMPARE(unverified.status, 0);
}

void TestCli::threeKitsAtOnce()
{
    const QByteArray pattern = distinctPattern(6);
    QVERIFY(writeFile(path("pattern.eep"), eepFor(pattern)));
    std::vector<std::unique_ptr<KitSim>> kits;
    QStringList mapping;
    for (int i = 0; i < 3; ++i) {
        // Each kit starts with a pattern of its own, and none of them equals the one to be
        // written, so a kit that was skipped cannot pass.
        kits.push_back(startKit({}, distinctPattern(20 + i)));
        QVERIFY(kits.back());
        mapping << QStringLiteral("MIRELO_COM%1=%2").arg(i + 1).arg(kits.back()->devicePath());
    }
    const Run run = cli(
        {"write", "pattern.eep", "--port", "COM1", "--port", "COM2", "--port", "COM3"}, mapping);
    QVERIFY2(run.status == 0, run.err.constData());
    for (int i = 0; i < 3; ++i) {
        // Looked for anywhere in the output, since the kits may finish in any order; the count of
        // lines below rules out extra ones.
        QVERIFY(run.out.contains(QStringLiteral("COM%1 (%2): written and verified\n")
                                     .arg(i + 1)
                                     .arg(kits[std::size_t(i)]->devicePath())
                                     .toUtf8()));
        QVERIFY(kits[std::size_t(i)]->stop());
        QCOMPARE(kits[std::size_t(i)]->eeprom(), pattern);
        QCOMPARE(kits[std::size_t(i)]->received(), "W" + pattern + "R");
    }
    QCOMPARE(run.out.count('\n'), 3);

    // Read from all three into one file each.
    for (const auto& kit : kits) {
        // The kits keep the pattern just written, and the mapping made above is used again, so
        // each must come back under the same device path.
        QVERIFY(kit->start());
    }
    const Run read = cli(
        {"read", "--port", "COM1", "--port", "COM2", "--port", "COM3", "-o", "kit.bin", "--quiet"},
        mapping);
    QVERIFY2(read.status == 0, read.err.constData());
    for (int i = 1; i <= 3; ++i) {
        // One output name for several ports would have them overwrite each other, so the port goes
        // before the extension: kit.bin becomes kit-COM1.bin.
        QCOMPARE(fileBytes(path(QStringLiteral("kit-COM%1.bin").arg(i))), pattern);
    }
}

void TestCli::oneFailingKitAmongOthers()
{
    QVERIFY(writeFile(path("p.bin"), distinctPattern(8)));
    const auto good = startKit();
    const auto bad = startKit({"--wrong-ack", "0"});
    QVERIFY(good && bad);
    const Run run =
        cli({"write", "p.bin", "--port", good->devicePath(), "--port", bad->devicePath()});
    // One failure is enough for status 1, although the other kit was written and says so on
    // standard output.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, good->devicePath().toUtf8() + ": written and verified\n");
    QVERIFY(run.err.startsWith("mirelo-cli: " + bad->devicePath().toUtf8() + ": write, byte 1"));
    QVERIFY(good->stop());
    // The failure of one kit must not stop the exchange with the other halfway.
    QCOMPARE(good->eeprom(), distinctPattern(8));
}

void TestCli::jsonResultPerPort()
{
    const auto a = startKit({}, distinctPattern(1));
    const auto b = startKit({"--silent"});
    QVERIFY(a && b);
    const Run run = cli({"info", "--json", "--port", a->devicePath(), "--port", b->devicePath()});
    QCOMPARE(run.status, 1);
    const QList<QJsonObject> results = jsonLines(run.out);
    QCOMPARE(results.size(), 2);
    for (const QJsonObject& result : results) {
        // Matched by device and not by position, because the order of the results is not fixed.
        if (result.value("device").toString() == a->devicePath()) {
            QCOMPARE(result.value("ok").toBool(), true);
            QCOMPARE(result.value("firmware").toString(), QStringLiteral("KITSIM V1.00"));
        } else {
            QCOMPARE(result.value("device").toString(), b->devicePath());
            // The default of true again makes a missing value fail.
            QCOMPARE(result.value("ok").toBool(true), false);
            QCOMPARE(result.value("stage").toString(), QStringLiteral("info"));
            QCOMPARE(result.value("panelText").toString(), QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗"));
        }
        QCOMPARE(result.value("command").toString(), QStringLiteral("info"));
    }
}

void TestCli::progressOnATerminal_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("a bar while the kit works") << false;
    QTest::newRow("--quiet: nothing") << true;
}

// Standard error on a real terminal: the bar is drawn there, and cleared before the result.
void TestCli::progressOnATerminal()
{
    QFETCH(bool, quiet);
    QVERIFY(writeFile(path("p.bin"), distinctPattern(2)));
    // Paced, so the write takes long enough to be seen.
    const auto kit = startKit({"--baud", "19200", "--write-ms", "1"});
    QVERIFY(kit);
    int master = -1;
    int slave = -1;
    // The program draws its progress when standard error is a terminal, and a pipe is none, so a
    // pseudo-terminal takes its place.
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    QByteArray terminal;
    QSocketNotifier readable(master, QSocketNotifier::Read);
    // The master end does not block, so the loop stops as soon as nothing is waiting. It is called
    // for each notification and once more at the end.
    auto drain = [&] {
        char chunk[4096];
        for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;) {
            terminal.append(chunk, n);
        }
    };
    // Reading while the program runs keeps the terminal's buffer from filling up, which would
    // stall the program in the middle of a write.
    connect(&readable, &QSocketNotifier::activated, this, drain);
    QProcess process;
    // Runs in the child just before the executable starts. Only standard error moves to the
    // terminal; standard output stays the pipe that QProcess reads.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    QStringList arguments{"write", "p.bin", "--port", kit->devicePath()};
    if (quiet) {
        arguments << "--quiet";
    }
    // An event loop and not waitForFinished(), because the notifier for the terminal needs events
    // to be delivered.
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(MIRELO_CLI_PATH), arguments);
    loop.exec();
    ::close(slave);
    // Fetches what was written between the last notification and the program's end, which includes
    // the clearing of the bar.
    drain();
    ::close(master);

    QCOMPARE(process.exitCode(), 0);
    // With --quiet both streams stay empty; otherwise the result has to be on standard output,
    // apart from the bar.
    QCOMPARE(process.readAllStandardOutput().isEmpty(), quiet);
    if (quiet) {
        QVERIFY2(terminal.isEmpty(), terminal.constData());
        return;
    }
    QVERIFY2(terminal.contains(kit->devicePath().toUtf8() + "  ["), terminal.constData());
    QVERIFY2(terminal.contains("%"), terminal.constData());
    // Back to the start of the line and erase to its end: the last thing on the terminal is the
    // removal of the bar.
    QVERIFY2(terminal.endsWith("\r\x1b[K"), terminal.constData());
}

namespace {

// COM1 to COM4 through MIRELO_COMn: the kits given, the rest a device that is not there.
QStringList comMapping(const QStringList& devices, const QString& missing)
{
    QStringList mapping;
    // Given devices "a" and "b", COM1 is a, COM2 is b, and COM3 and COM4 are the missing one. An
    // empty string in the list leaves a gap in the same way. The length is tested before at(),
    // which must not be called past the end.
    for (int n = 1; n <= 4; ++n) {
        mapping << QStringLiteral("MIRELO_COM%1=%2")
                       .arg(n)
                       .arg(n <= devices.size() && !devices.at(n - 1).isEmpty() ? devices.at(n - 1)
                                                                                : missing);
    }
    return mapping;
}

} // namespace

// Every candidate asked at once: the COM numbers' devices and the adapters of
// MIRELO_PROBE_DEVICES, each with what it is or why it is not a kit.
void TestCli::portsProbe()
{
    // A firmware text of its own tells this kit from the one without a COM number, which answers
    // with the default.
    const auto kit = startKit({"--firmware", "KIT-ONE V1.0"});
    const auto silent = startKit({"--silent"});
    const auto loose = startKit();
    QVERIFY(kit && silent && loose);
    const QString missing = path("no-such-device");
    QStringList environment = comMapping({kit->devicePath(), silent->devicePath()}, missing);
    environment << QStringLiteral("MIRELO_PROBE_DEVICES=%1").arg(loose->devicePath());

    const Run run = cli({"ports", "--probe"}, environment);
    QCOMPARE(run.status, 0);
    // The ports are asked at once but listed in a fixed order: COM1 to COM4, then the device
    // without a number, marked "-".
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("COM1  %1  kit, firmware KIT-ONE V1.0\n"
                            "COM2  %2  no answer within 1 s\n"
                            "COM3  %3  not present\n"
                            "COM4  %3  not present\n"
                            "-  %4  kit, firmware KITSIM V1.00\n")
                 .arg(kit->devicePath(), silent->devicePath(), missing, loose->devicePath()));
    QVERIFY(run.err.isEmpty());

    const Run json = cli({"ports", "--probe", "--json"}, environment);
    QCOMPARE(json.status, 0);
    const QList<QJsonObject> objects = jsonLines(json.out);
    QCOMPARE(objects.size(), 5);
    QCOMPARE(objects[0].value("port").toString(), QStringLiteral("COM1"));
    QCOMPARE(objects[0].value("kit").toBool(), true);
    QCOMPARE(objects[0].value("firmware").toString(), QStringLiteral("KIT-ONE V1.0"));
    QCOMPARE(objects[1].value("result").toString(), QStringLiteral("no-answer"));
    // Null and not an empty string, so a reader can tell no answer from an empty one.
    QCOMPARE(objects[1].value("firmware").isNull(), true);
    QCOMPARE(objects[2].value("present").toBool(true), false);
    QVERIFY(objects[4].value("port").isNull());
    QCOMPARE(objects[4].value("device").toString(), loose->devicePath());

    // None found: said so, and a status a script can test.
    const Run none = cli({"ports", "--probe"}, comMapping({silent->devicePath()}, missing));
    QCOMPARE(none.status, 1);
    QVERIFY2(none.out.endsWith("No kit found.\n"), none.out.constData());
    QVERIFY(kit->stop() && silent->stop() && loose->stop());
    // One V for each of the first two runs; the third did not have this kit in its mapping.
    QCOMPARE(kit->received(), QByteArray("VV"));
}

// --port all: the kits behind COM numbers and the one on a device without a number are found and
// all written at once, each in its own result line; the silent device among them is asked and
// never written.
void TestCli::portAllWritesEveryKitAndOnlyThose()
{
    const QByteArray pattern = distinctPattern(9);
    QVERIFY(writeFile(path("pattern.eep"), eepFor(pattern)));
    const auto first = startKit();
    const auto silent = startKit({"--silent"});
    const auto third = startKit();
    const auto loose = startKit();
    QVERIFY(first && silent && third && loose);
    QStringList environment = comMapping(
        {first->devicePath(), silent->devicePath(), third->devicePath()}, path("no-such-device"));
    environment << QStringLiteral("MIRELO_PROBE_DEVICES=%1").arg(loose->devicePath());

    const Run run = cli({"write", "pattern.eep", "--port", "all"}, environment);
    QVERIFY2(run.status == 0, run.err.constData());
    // In the order they end, as with ports named one by one.
    QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // Both lists are sorted before they are compared, since the kits may finish in any order.
    lines.sort();
    QStringList expected{QStringLiteral("COM1 (%1): written and verified").arg(first->devicePath()),
                         QStringLiteral("COM3 (%1): written and verified").arg(third->devicePath()),
                         QStringLiteral("%1: written and verified").arg(loose->devicePath())};
    expected.sort();
    QCOMPARE(lines, expected);
    QVERIFY(run.err.isEmpty());
    for (KitSim* kit : {first.get(), third.get(), loose.get()}) {
        QVERIFY(kit->stop());
        QCOMPARE(kit->eeprom(), pattern);
        // V is the search asking who is there. Only after an answer come the write and its
        // read-back.
        QCOMPARE(kit->received(), "VW" + pattern + "R");
    }
    QVERIFY(silent->stop());
    // Asked once and then left alone: a device that does not answer may be something other than a
    // kit.
    QCOMPARE(silent->received(), QByteArray("V"));
}

void TestCli::portAllReadsEachKitIntoItsOwnFile()
{
    const auto first = startKit({}, distinctPattern(30));
    const auto loose = startKit({}, distinctPattern(31));
    QVERIFY(first && loose);
    QStringList environment = comMapping({first->devicePath()}, path("no-such-device"));
    environment << QStringLiteral("MIRELO_PROBE_DEVICES=%1").arg(loose->devicePath());
    const Run run = cli({"read", "--port", "all", "-o", "kit.bin", "--quiet"}, environment);
    QVERIFY2(run.status == 0, run.err.constData());
    // The port's name goes into the file's name; the kit without a COM number gets a different
    // file, so neither read overwrites the other.
    QCOMPARE(fileBytes(path("kit-COM1.bin")), distinctPattern(30));
    QCOMPARE(fileBytes(path("kit-kit.bin")), distinctPattern(31));
}

// No kit anywhere: the kit status, "no kit found" and what was asked; no file is touched.
void TestCli::portAllWithoutAKit()
{
    QVERIFY(writeFile(path("pattern.bin"), distinctPattern(1)));
    const auto silent = startKit({"--silent"});
    QVERIFY(silent);
    const QStringList environment = comMapping({silent->devicePath()}, path("no-such-device"));
    const Run run = cli({"write", "pattern.bin", "--port", "all"}, environment);
    // Finding nothing counts as a failure of the kits, so a script does not take it for a finished
    // write.
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("mirelo-cli: no kit found\n"), run.err.constData());
    // Each port that was asked is listed with its reason, so the user can see where the search
    // looked.
    QVERIFY2(run.err.contains(QStringLiteral("  COM1 (%1): no answer within 1 s\n")
                                  .arg(silent->devicePath())
                                  .toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.contains(
                 QStringLiteral("  COM4 (%1): not present\n").arg(path("no-such-device")).toUtf8()),
             run.err.constData());

    const Run json = cli({"info", "--port", "all", "--json"}, environment);
    QCOMPARE(json.status, 1);
    const QJsonObject result = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(result.value("error").toString(), QStringLiteral("no kit found"));
    // The four COM numbers; no further devices are named in this environment.
    QCOMPARE(result.value("asked").toArray().size(), 4);
    QVERIFY(silent->stop());
    // One V for each of the two runs and no W: the write did not go to a device that had not
    // answered.
    QCOMPARE(silent->received(), QByteArray("VV"));
}

// Returns the mount point, or an empty string with the reason in whyNot. Mounting needs rights the
// test may not have, so the caller skips and does not fail.
QString TestCli::fullDisk(QString& whyNot)
{
    const QString mountPoint = path(QStringLiteral("full"));
    QDir().mkpath(mountPoint);
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=8k", "tmpfs", mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
        whyNot = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        return {};
    }
    // Noted at once after the mount, so cleanup() unmounts it even if the test stops early.
    m_mounted = mountPoint;
    // Filled up, so that the next write fails at once.
    QFile filler(mountPoint + QStringLiteral("/filler"));
    // Unbuffered, so each write reaches the file system and its result is the real one. The loop
    // ends with the first block that is not taken whole.
    if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    return mountPoint;
}

// Runs after each row, whether it passed, failed or was skipped. The unmount has to come before
// the test's folder is deleted, because a mounted folder cannot be removed.
void TestCli::cleanup()
{
    if (!m_mounted.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {m_mounted});
        m_mounted.clear();
    }
}

void TestCli::outputThatIsLostFailsTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target"); // standard output's file; FULL is the full disk
    QTest::addColumn<QString>("says");
    // On Linux each write to /dev/full fails as if the disk had no room, so these rows need no
    // mount.
    QTest::newRow("show > /dev/full")
        << QStringList{"show", "in.eep"} << "/dev/full" << "standard output";
    QTest::newRow("show --json > /dev/full")
        << QStringList{"show", "in.eep", "--json"} << "/dev/full" << "standard output";
    QTest::newRow("--help > /dev/full") << QStringList{"--help"} << "/dev/full"
                                        << "standard output";
    QTest::newRow("read > a file on a full disk")
        << QStringList{"read", "--port", "KIT"} << "FULL/kit.eep" << "standard output";
    QTest::newRow("read --json > a file on a full disk")
        << QStringList{"read", "--port", "KIT", "--json"} << "FULL/kit.json" << "standard output";
    // Here the program opens the file itself, so the message must name the file and not standard
    // output.
    QTest::newRow("read --output onto a full disk")
        << QStringList{"read", "--port", "KIT", "--output", "FULL/kit.eep"} << QString()
        << "FULL/kit.eep";
    QTest::newRow("convert onto a full disk")
        << QStringList{"convert", "in.eep", "FULL/out.eep"} << QString() << "FULL/out.eep";
}

// A script that trusts the status must never get an empty pattern with success.
void TestCli::outputThatIsLostFailsTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QString, says);
    QVERIFY(writeFile(path("in.eep"), eepFor(distinctPattern(2))));
    QString disk;
    // Checked before the placeholders are replaced, so rows that do not need the full disk also
    // run where mounting is refused.
    if ((arguments.join(u' ') + target).contains(QLatin1String("FULL"))) {
        QString whyNot;
        disk = fullDisk(whyNot);
        if (disk.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("a full disk needs a tmpfs mount: ") + whyNot));
        }
    }
    const auto kit = startKit();
    QVERIFY(kit);
    arguments.replaceInStrings(QStringLiteral("KIT"), kit->devicePath());
    arguments.replaceInStrings(QStringLiteral("FULL"), disk);
    // The expected text names the file in two of the rows, so it needs the real folder as well;
    // the last check below uses it as a path.
    says.replace(QStringLiteral("FULL"), disk);
    target.replace(QStringLiteral("FULL"), disk);
    const Run run = cli(arguments, {}, target);
    // The exchange with the kit may have gone well, but a pattern that did not arrive is still a
    // failure.
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(says.toUtf8()), run.err.constData());
    // A file the program writes itself is whole or not there at all.
    if (target.isEmpty()) {
        QVERIFY(!QFileInfo::exists(says));
    }
    QVERIFY(kit->stop());
}

void TestCli::settingsFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    // Each kind is tried with a command that uses a kit and with one that does not.
    for (const char* kind : {"fifo", "huge", "folder"}) {
        QTest::addRow("%s, info", kind) << kind << QStringList{"info", "--port", "KIT"};
        QTest::addRow("%s, ports", kind) << kind << QStringList{"ports"};
    }
}

// What stands in the settings file's place is set aside, said once, and the run goes on with
// the defaults; a pipe there held every start for ever.
void TestCli::settingsFileThatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    // XDG_CONFIG_HOME, passed to the program below, moves its settings into the test's folder, so
    // the user's own are not touched.
    const QString config = path(QStringLiteral("config"));
    const QString settings = config + QStringLiteral("/Mirelo/Mirelo.conf");
    QVERIFY(QDir().mkpath(config + QStringLiteral("/Mirelo")));
    QVERIFY(mirelo::test::plantNoFile(settings, kind));
    const auto kit = startKit();
    QVERIFY(kit);
    arguments.replaceInStrings(QStringLiteral("KIT"), kit->devicePath());
    const Run run = cli(arguments, {QStringLiteral("XDG_CONFIG_HOME=") + config});
    QCOMPARE(run.status, 0);
    // Counted, not merely found: the settings may be needed at several places, but the user is
    // told once.
    QCOMPARE(run.err.count("settings file"), 1);
    QVERIFY2(run.err.contains(QFile::encodeName(settings)), run.err.constData());
    // The old place is empty afterwards, so the next start meets no obstacle there.
    QVERIFY(!QFileInfo::exists(settings));
    // QDir::System is needed to list a pipe; without it the entry would be there but not be found.
    const QStringList setAside =
        QDir(config + QStringLiteral("/Mirelo"))
            .entryList({QStringLiteral("Mirelo-damaged-*.conf")}, QDir::AllEntries | QDir::System);
    QCOMPARE(setAside.size(), 1);
    QVERIFY(kit->stop());
}

// A file name that is no UTF-8 names a file all the same; the program cannot carry it through
// unchanged and says so, instead of reading or writing a file of another name.
void TestCli::namesAreTakenAsTheSystemGivesThem()
{
    // The byte 0xFF cannot occur in UTF-8, so no QString stands for this name exactly. That is why
    // the file is made with ::open and not with QFile.
    const QByteArray bad = QFile::encodeName(m_dir->path()) + "/bad\xff.eep";
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    const QByteArray text = eepFor(distinctPattern(3));
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);
    QVERIFY(writeFile(path("in.bin"), distinctPattern(4)));
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    // QProcess passes arguments as text; the shell makes the byte.
    for (const char* command : {"show \"$N\"", "convert \"$N\" out.bin", "convert in.bin \"$N\""}) {
        QProcess process;
        // With sh -c, the first argument after the script is $0, here the program's path. printf
        // turns \377, octal for 0xFF, into the byte, and exec makes the shell's exit status that
        // of the program.
        const QByteArray script = "N=$(printf 'bad\\377.eep'); exec \"$0\" " + QByteArray(command);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QString::fromLatin1(script),
                       QStringLiteral(MIRELO_CLI_PATH)});
        QVERIFY(process.waitForFinished(30000));
        // Wrong usage and not a file error: the name itself cannot be used, whether or not such a
        // file exists.
        QCOMPARE(process.exitCode(), 2);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.contains("bad\\xff.eep: the file name is not valid in this system's encoding"),
                 err.constData());
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
    // Nothing was made under another name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
}

// A relative device is a path from the current folder, like every file name.
void TestCli::aRelativeDeviceIsAPath()
{
    const auto kit = startKit({"--firmware", "MIRELO  1.23"});
    QVERIFY(kit);
    QVERIFY(QDir().mkpath(path(QStringLiteral("k"))));
    // A symbolic link gives the kit's device a name inside the current folder.
    QVERIFY(QFile::link(kit->devicePath(), path(QStringLiteral("k/rel"))));
    const Run run = cli({"info", "--port", "k/rel"});
    QVERIFY2(run.status == 0, run.err.constData());
    // The name is made absolute but the link is not followed: the output shows where the user
    // pointed, not the device behind it.
    QCOMPARE(run.out, path(QStringLiteral("k/rel")).toUtf8() + ": MIRELO  1.23\n");
    QVERIFY(kit->stop());
}

MIRELO_TEST_MAIN_CORE(TestCli)

#include "test_cli.moc"
