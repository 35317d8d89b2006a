/*
 * Checks the codec that keeps a table of 256 bytes as Intel HEX text: first digits and checksums,
 * then the saved text, then the reading of odd and damaged files, and last the loads and saves
 * that fail. Slots are swapped in pairs against file addresses, and the expected values follow
 * that: the bytes AB CD at address 0 are slot 1 and slot 0. Where a reading test compares slots,
 * it starts from a table full of a sentinel, so that slots the reader left alone can be told from
 * stored ones. Saves go to temporary folders, and checks that need outside programs or a mount are
 * skipped without them.
 */
#include "eepcodec.h"
#include "testmain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using mirelo::EepLoadOutcome;
using mirelo::PatternBytes;

// A slot and the value expected in it after a read. In readerQuirks a list is complete, and slots
// it leaves out must still hold the sentinel; in damagedRecordsAreNamed it is a sample, and other
// slots are not looked at.
struct SlotValue
{
    int slot;
    int value;
};
using SlotValues = QList<SlotValue>;
// Makes these types known to Qt's metatype system, through which addColumn, the rows and QFETCH
// carry their values.
Q_DECLARE_METATYPE(SlotValues)
Q_DECLARE_METATYPE(mirelo::EepLoadOutcome)
Q_DECLARE_METATYPE(mirelo::EepLoadProblem)
Q_DECLARE_METATYPE(mirelo::FileKind)
Q_DECLARE_METATYPE(mirelo::SaveProblem)

namespace {

// Not 0, because the reader stores 0 for bad digits: on a zeroed table such a store could not be
// told from a slot left untouched.
constexpr quint8 sentinel = 0xAA;

QString fixture(const QString& name)
{
    return QStringLiteral(EEP_FIXTURES_DIR "/") + name;
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller for whom
// that matters has to check that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Replaces the file's contents. The flush is part of the answer, since QFile buffers writes and a
// failure to store them may show only there.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

PatternBytes filledTable(quint8 value)
{
    PatternBytes table;
    table.fill(value);
    return table;
}

// Slot i holds the value i, so a byte that lands in the wrong place tells which slot it came from.
// The 256 slots use each byte value once.
PatternBytes countingTable()
{
    PatternBytes table;
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<quint8>(i);
    }
    return table;
}

// The generator comes in by reference and moves on with each call, so successive tables differ,
// while a fixed seed in the caller makes a failing run repeatable.
PatternBytes randomTable(QRandomGenerator& random)
{
    PatternBytes table;
    for (auto& slot : table) {
        slot = static_cast<quint8>(random.bounded(256));
    }
    return table;
}

// The 256 bytes that a hex tool sees in a saved file: each pair swapped against slot order.
QByteArray swappedPairs(const PatternBytes& table)
{
    QByteArray bytes(mirelo::patternByteCount, '\0');
    for (int i = 0; i < mirelo::patternByteCount; ++i) {
        // i ^ 1 flips the lowest bit and so exchanges the neighbours of a pair: address 0 takes
        // slot 1, address 1 takes slot 0, address 2 takes slot 3.
        bytes[i] = static_cast<char>(table[static_cast<std::size_t>(i ^ 1)]);
    }
    return bytes;
}

// Names the first slot that differs, with its index in decimal and both values as two hex digits;
// an empty text means that the tables are equal. It gives failures a readable message where
// comparing the arrays would only say that they differ.
QString tableDifference(const PatternBytes& got, const PatternBytes& want)
{
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return QStringLiteral("slot %1 holds %2, expected %3")
                .arg(i)
                .arg(got[i], 2, 16, QChar(u'0'))
                .arg(want[i], 2, 16, QChar(u'0'));
        }
    }
    return {};
}

// Hands out its bytes one at a time, so every line end and every record straddles reads.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray data)
        : m_data(std::move(data))
    {
        // Unbuffered, so that QIODevice passes reads on to readData instead of collecting bytes
        // ahead, which would hide the small pieces from the reader under test.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    int reads = 0;

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        ++reads;
        // At the end the answer is 0 bytes and not -1, so the reader under test has to take an
        // empty read for the end of the data and not for a read error.
        if (m_pos >= m_data.size() || maxSize < 1) {
            return 0;
        }
        *out = m_data[m_pos++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
};

// The defaults stand for a run that gave no result. The output and the exit code mean something
// only when started is true.
struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    // A program still running after 30 seconds is reported like one that could not be started:
    // started stays false and its output is dropped. Tests therefore check started before the
    // rest.
    if (!process.waitForStarted() || !process.waitForFinished(30000)) {
        return run;
    }
    run.started = true;
    // After a crash QProcess has no meaningful exit code, so -1 stands in, which no check for 0
    // can mistake for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Hidden and system entries are included so that a temporary file left behind by a save, or a
// dangling link, is seen too. Sorting by name lets callers compare with a fixed list.
QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The slots do not depend on each other's files: those that save make a temporary folder of their
// own, and the fixtures are only read.
class EepCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void hexDigitValueTakesOnlyUpperCaseDigits();
    void hexQuadValue_data();
    void hexQuadValue();
    void appendChecksum_data();
    void appendChecksum();

    void savedLines_data();
    void savedLines();
    void savedFileShape();
    void saveThenLoadGivesTheTableBack();
    void hexToolsReadSavedFiles();

    void readerQuirks_data();
    void readerQuirks();
    void theLineThatStoppedTheReadIsNamed_data();
    void theLineThatStoppedTheReadIsNamed();
    void linesOfAnyLength();
    void damagedRecordsAreNamed_data();
    void damagedRecordsAreNamed();
    void loadFailures_data();
    void loadFailures();

    void saveFailures_data();
    void saveFailures();
    void fullDiskLeavesOldFileWhole();
    void refusalLeavesOldFileWhole_data();
    void refusalLeavesOldFileWhole();
    void replacingKeepsModeAndLinks();
};

void EepCodecTest::hexDigitValueTakesOnlyUpperCaseDigits()
{
    // Goes through the 256 Latin-1 codes. Expected -1 marks a character that is no digit: the
    // value must then be 0 with the flag raised, so 'a' (97) gives 0 and a bad digit, while 'A'
    // (65) gives 10 and none.
    for (int code = 0; code < 256; ++code) {
        const QChar c(static_cast<char16_t>(code));
        int expected = -1;
        if (code >= '0' && code <= '9') {
            expected = code - '0';
        } else if (code >= 'A' && code <= 'F') {
            expected = code - 'A' + 10;
        }
        bool badDigit = false;
        const int value = mirelo::hexDigitValue(QStringView(&c, 1), badDigit);
        QVERIFY2(value == std::max(expected, 0) && badDigit == (expected < 0),
                 qPrintable(QStringLiteral("character %1: value %2, bad digit %3")
                                .arg(code)
                                .arg(value)
                                .arg(badDigit)));
    }
    // Texts that are not a single character count as bad digits as well, and so does the
    // full-width letter A, which looks like a hex digit but lies outside Latin-1.
    for (const QString& text : {QString(), QStringLiteral("00"), QStringLiteral("Ａ")}) {
        bool badDigit = false;
        QCOMPARE(mirelo::hexDigitValue(text, badDigit), 0);
        QVERIFY(badDigit);
    }
}

void EepCodecTest::hexQuadValue_data()
{
    QTest::addColumn<QStringList>("digits");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("badDigit");
    QTest::newRow("0000") << QStringList{"0", "0", "0", "0"} << 0 << false;
    QTest::newRow("FFFF") << QStringList{"F", "F", "F", "F"} << 0xFFFF << false;
    QTest::newRow("1A2B weighs each digit") << QStringList{"1", "A", "2", "B"} << 0x1A2B << false;
    QTest::newRow("a byte behind two zeros") << QStringList{"0", "0", "C", "7"} << 0xC7 << false;
    // The bad digit counts as 0 in its own place and the others keep their weight: 1, 0, 2, B
    // gives 0x102B. The flag tells this apart from a genuine 0.
    QTest::newRow("lower-case digit counts as 0") << QStringList{"1", "a", "2", "B"} << 0x102B << true;
    QTest::newRow("empty texts count as 0") << QStringList{"0", "0", "", ""} << 0 << true;
}

void EepCodecTest::hexQuadValue()
{
    QFETCH(QStringList, digits);
    QFETCH(int, value);
    QFETCH(bool, badDigit);
    bool bad = false;
    QCOMPARE(mirelo::hexQuadValue(digits[0], digits[1], digits[2], digits[3], bad), value);
    QCOMPARE(bad, badDigit);
}

void EepCodecTest::appendChecksum_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<bool>("badDigit");
    // The checksum brings the sum of the record's bytes to a multiple of 256. Here 0x10 + 16 *
    // 0x1F = 512, which already is one, so it is 00 and not a third digit's worth of 100.
    QTest::newRow("cleared first record")
        << ":10000000" + QString("1F").repeated(16) << "00" << false;
    QTest::newRow("sum 256 gives 00") << ":10000000" + QString("0F").repeated(16) << "00" << false;
    // 0x01 + 0xF0 = 241, and 256 - 241 = 15, which must be written as "0F" and not as "F".
    QTest::newRow("sum 241 keeps two digits") << ":01000000F0"
                                              << "0F" << false;
    QTest::newRow("end record") << ":00000001"
                                << "FF" << false;
    // The digits pair up as 10, 00, 00 and a single 0 whose partner is empty. The empty digit
    // counts as 0 and raises the flag; the sum is 16, and 256 - 16 = 240 gives F0.
    QTest::newRow("even length reads an empty last digit") << ":1000000"
                                                           << "F0" << true;
}

void EepCodecTest::appendChecksum()
{
    QFETCH(QString, line);
    QFETCH(QString, checksum);
    QFETCH(bool, badDigit);
    bool bad = false;
    QString completed = line;
    mirelo::appendChecksum(completed, bad);
    QCOMPARE(completed, line + checksum);
    QCOMPARE(bad, badDigit);
}

void EepCodecTest::savedLines_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QString>("expected");
    // Copies the table into a QByteArray, a type the data table can hold without a further
    // declaration; savedLines copies it back.
    const auto bytes = [](const PatternBytes& t) {
        return QByteArray(reinterpret_cast<const char*>(t.data()), static_cast<int>(t.size()));
    };
    const QByteArray cleared = bytes(filledTable(0x1F));
    const QByteArray counting = bytes(countingTable());
    const QByteArray allFf = bytes(filledTable(0xFF));
    QTest::newRow("cleared, line 1")
        << cleared << 1 << ":100000001F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F00";
    QTest::newRow("cleared, line 2")
        << cleared << 2 << ":100010001F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1FF0";
    QTest::newRow("cleared, line 16")
        << cleared << 16 << ":1000F0001F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F10";
    // Shows the pair order in the text: slot 1 comes before slot 0, slot 3 before slot 2. The sum
    // is 16 + 120 = 136, or 0x88, and 0x78 completes it to 256.
    QTest::newRow("slots 0 to 15 hold 0 to 15, line 1")
        << counting << 1 << ":10000000010003020504070609080B0A0D0C0F0E78";
    QTest::newRow("all FF, line 1") << allFf << 1 << ":10000000" + QString(32, u'F') + "00";
    QTest::newRow("all FF, line 2") << allFf << 2 << ":10001000" + QString(32, u'F') + "F0";
    QTest::newRow("all FF, line 16") << allFf << 16 << ":1000F000" + QString(32, u'F') + "10";
    QTest::newRow("end record, line 17") << cleared << 17 << ":00000001FF";
}

void EepCodecTest::savedLines()
{
    QFETCH(QByteArray, table);
    QFETCH(int, lineNumber);
    QFETCH(QString, expected);
    PatternBytes t;
    std::copy(table.begin(), table.end(), t.begin());
    const QList<QByteArray> lines = mirelo::eepFileText(t).split('\n');
    // Splitting at '\n' gives a piece after a line only if that line was ended, so asking for one
    // piece more than the line number also checks the line's LF. The CR stays on the piece and is
    // compared below.
    QVERIFY(lines.size() > lineNumber);
    QCOMPARE(QString::fromLatin1(lines[lineNumber - 1]), expected + "\r");
}

void EepCodecTest::savedFileShape()
{
    // A whole file against one written independently, then the shape for any contents.
    QCOMPARE(mirelo::eepFileText(countingTable()), fileBytes(fixture("saved-counting.eep")));

    QRandomGenerator random(20240611);
    for (int round = 0; round < 20; ++round) {
        const QByteArray text = mirelo::eepFileText(randomTable(random));
        // Sixteen data lines of 43 characters and one end line of 11, each with CR and LF: 16 * 45
        // + 13 = 733.
        QCOMPARE(text.size(), 733);
        QVERIFY(text.endsWith(":00000001FF\r\n"));
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 18); // 17 lines and the empty rest after the last end
        for (int i = 0; i < 17; ++i) {
            const QByteArray& line = lines[i];
            QVERIFY(line.endsWith('\r'));
            QCOMPARE(line.count('\r'), 1);
            // Without its CR a data line has the colon, 2 digits of count, 4 of address, 2 of
            // type, 32 of data and 2 of checksum, 43 in all.
            QCOMPARE(line.size() - 1, i < 16 ? 43 : 11);
            // Starts behind the colon and stops before the CR, so that what is checked is the
            // digits alone; lower-case ones would fail here, as the reader does not take them.
            for (char c : line.sliced(1, line.size() - 2)) {
                QVERIFY2((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), line.constData());
            }
        }
    }
}

void EepCodecTest::saveThenLoadGivesTheTableBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("pattern.eep");
    QRandomGenerator random(7);
    // The path stays the same, so from the second round on each save replaces an existing file.
    // The first round uses FF in every slot, the largest byte sum a record can have.
    for (int round = 0; round < 50; ++round) {
        const PatternBytes table = round == 0 ? filledTable(0xFF) : randomTable(random);
        const mirelo::EepSaveResult saved = mirelo::saveEepFile(path, table);
        QVERIFY2(saved.saved, qPrintable(saved.systemError));

        // Filled anew for each round, so that a load that stored nothing cannot pass on the values
        // of the round before.
        PatternBytes loaded = filledTable(sentinel);
        const mirelo::EepLoadResult result = mirelo::loadEepFile(path, loaded);
        QCOMPARE(result.outcome, EepLoadOutcome::Loaded);
        QVERIFY(!result.badDigit);
        // What the program writes is never taken for damaged.
        QVERIFY(!result.damage.any());
        const QString difference = tableDifference(loaded, table);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void EepCodecTest::hexToolsReadSavedFiles()
{
    const QString srecCat = QStandardPaths::findExecutable("srec_cat");
    const QString srecCmp = QStandardPaths::findExecutable("srec_cmp");
    const QString objcopy = QStandardPaths::findExecutable("objcopy");
    if (srecCat.isEmpty() || srecCmp.isEmpty() || objcopy.isEmpty()) {
        QSKIP("srec_cat, srec_cmp and objcopy (packages srecord, binutils) are needed for the "
              "independent check of saved files");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString eep = dir.filePath("pattern.eep");
    const QString expectedBin = dir.filePath("expected.bin");
    const QString objcopyBin = dir.filePath("objcopy.bin");
    QRandomGenerator random(99);
    // Four fixed tables for the limits and the slot order, then twelve random ones; each goes
    // through the three tools.
    QList<PatternBytes> tables{filledTable(0x1F), filledTable(0xFF), filledTable(0x00),
                                    countingTable()};
    for (int i = 0; i < 12; ++i) {
        tables.append(randomTable(random));
    }
    for (const PatternBytes& table : tables) {
        QVERIFY(mirelo::saveEepFile(eep, table).saved);
        // The tools know nothing of the slot order and see plain bytes by address, so the expected
        // file has to hold the pairs swapped.
        const QByteArray swapped = swappedPairs(table);
        QVERIFY(writeBytes(expectedBin, swapped));

        const ToolRun dump = runTool(srecCat, {eep, "-intel", "-o", "-", "-hex_dump"});
        QVERIFY(dump.started);
        // Warnings on the error output count as failures too, as a tool may complain about a
        // record and still end with 0.
        QVERIFY2(dump.exitCode == 0 && dump.err.isEmpty(), dump.err.constData());
        QVERIFY(!dump.out.isEmpty());

        const ToolRun cmp = runTool(srecCmp, {eep, "-intel", expectedBin, "-binary"});
        QVERIFY(cmp.started);
        QVERIFY2(cmp.exitCode == 0 && cmp.err.isEmpty(), (cmp.out + cmp.err).constData());

        // A second, independent reader turns the records into raw bytes. Comparing the whole file
        // also checks the length, so a missing or an additional record would show.
        const ToolRun copy = runTool(objcopy, {"-I", "ihex", "-O", "binary", eep, objcopyBin});
        QVERIFY(copy.started);
        QVERIFY2(copy.exitCode == 0 && copy.err.isEmpty(), copy.err.constData());
        QCOMPARE(fileBytes(objcopyBin), swapped);
    }
}

void EepCodecTest::readerQuirks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<EepLoadOutcome>("outcome");
    QTest::addColumn<SlotValues>("changes");
    QTest::addColumn<bool>("badDigit");

    const auto loaded = EepLoadOutcome::Loaded;
    const auto badLine = EepLoadOutcome::StoppedAtBadLine;
    const auto failed = EepLoadOutcome::Failed;
    // From the records ABCD at address 0000 and EF01 at 0002: the second byte of a pair goes to
    // the even slot, the first to the odd one.
    const SlotValues firstTwo{{0, 0xCD}, {1, 0xAB}};
    const SlotValues firstFour{{0, 0xCD}, {1, 0xAB}, {2, 0x01}, {3, 0xEF}};
    SlotValues counting;
    for (int i = 0; i < 256; ++i) {
        counting.append({i, i});
    }
    SlotValues longLine;
    for (int i = 0; i < 256; ++i) {
        longLine.append({i, 0x11});
    }
    // The last pair of a count-FF record ends at position 521: the first "22" of the tail.
    longLine[254].value = 0x22;

    QTest::newRow("empty file reads nothing") << "empty.eep" << loaded << SlotValues{} << false;
    QTest::newRow("end record alone reads nothing")
        << "end-record-only.eep" << loaded << SlotValues{} << false;
    QTest::newRow("a record after the end record is still loaded")
        << "record-after-end-record.eep" << loaded << SlotValues{{0x10, 0xCD}, {0x11, 0xAB}} << false;
    QTest::newRow("a wrong checksum is not noticed")
        << "checksum-not-verified.eep" << loaded << SlotValues{{0, 0x34}, {1, 0x12}} << false;
    QTest::newRow("lower-case digits load as 0 and are bad digits")
        << "lower-case-digits.eep" << loaded << SlotValues{{0, 0xAB}, {1, 0x00}} << true;
    // The bytes are taken in pairs, and an odd count leaves the last one without a partner. In
    // file order the four stored here are AA, BB, CC and DD, where DD stands in the checksum's
    // place and lands in slot 6.
    QTest::newRow("odd count takes the checksum as one more byte")
        << "odd-count.eep" << loaded << SlotValues{{4, 0xBB}, {5, 0xAA}, {6, 0xDD}, {7, 0xCC}} << false;
    QTest::newRow("count 0 stores nothing") << "count-zero.eep" << loaded << SlotValues{} << false;
    // These addresses lie behind the 256 slots of the pattern. The records are accepted and the
    // load succeeds, but no slot changes.
    QTest::newRow("addresses 0100 to 01F0 are read and their bytes dropped")
        << "high-addresses.eep" << loaded << SlotValues{} << false;
    QTest::newRow("slot 512 is taken and dropped, 513 fails and later records are not read")
        << "past-table.eep" << failed << SlotValues{} << false;
    QTest::newRow("address FFFF fails before storing")
        << "address-ffff.eep" << failed << SlotValues{} << false;
    QTest::newRow("a line without colon ends the read")
        << "line-without-colon.eep" << badLine << firstTwo << false;
    QTest::newRow("an empty line ends the read") << "empty-line.eep" << badLine << firstTwo << false;
    QTest::newRow("a bad first line reads nothing")
        << "bad-first-line.eep" << badLine << SlotValues{} << false;
    QTest::newRow("a byte-order mark makes the first line bad")
        << "byte-order-mark.eep" << badLine << SlotValues{} << false;
    QTest::newRow("lone LF ends lines") << "lf-line-ends.eep" << loaded << firstFour << false;
    QTest::newRow("lone CR ends lines") << "cr-line-ends.eep" << loaded << firstFour << false;
    QTest::newRow("mixed line ends")
        << "mixed-line-ends.eep" << loaded << firstFour + SlotValues{{4, 0x45}, {5, 0x23}} << false;
    QTest::newRow("a missing final line end is fine")
        << "no-final-line-end.eep" << loaded << firstTwo << false;
    QTest::newRow("missing characters read as 0 as bad digits")
        << "short-record.eep" << loaded << SlotValues{{0, 0}, {1, 0}} << true;
    QTest::newRow("a colon alone stores nothing but counts a bad digit")
        << "colon-only.eep" << loaded << SlotValues{} << true;
    QTest::newRow("binary bytes read as bad digits")
        << "binary-bytes.eep" << loaded << SlotValues{{0, 0}, {1, 0}} << true;
    QTest::newRow("record types other than 00 are skipped")
        << "other-record-types.eep" << loaded << SlotValues{} << false;
    // A bad digit counts as 0, so an unreadable type becomes 00, the type of a data record, and
    // the bytes are stored; the flag is the one trace of it.
    QTest::newRow("a type of bad digits reads as a data record")
        << "bad-type-digits.eep" << loaded << SlotValues{{6, 0xCD}, {7, 0xAB}} << true;
    // A file with 01 02 03 04 written straight by address is not told apart from a saved one: slot
    // 0 gets 02 and slot 1 gets 01.
    QTest::newRow("plain address order reads pair-swapped")
        << "plain-address-order.eep" << loaded
        << SlotValues{{0, 0x02}, {1, 0x01}, {2, 0x04}, {3, 0x03}} << false;
    QTest::newRow("count FF reads up to position 521 of a long line")
        << "count-ff-long-line.eep" << loaded << longLine << false;
    QTest::newRow("a saved file reads back slot for slot")
        << "saved-counting.eep" << loaded << counting << false;
}

void EepCodecTest::readerQuirks()
{
    QFETCH(QString, file);
    QFETCH(EepLoadOutcome, outcome);
    QFETCH(SlotValues, changes);
    QFETCH(bool, badDigit);

    PatternBytes expected = filledTable(sentinel);
    for (const SlotValue& change : changes) {
        expected[static_cast<std::size_t>(change.slot)] = static_cast<quint8>(change.value);
    }

    // Once from the file, once through a device that yields a byte per read.
    for (int pass = 0; pass < 2; ++pass) {
        PatternBytes pattern = filledTable(sentinel);
        mirelo::EepLoadResult result;
        if (pass == 0) {
            // fileBytes gives no bytes for a missing file, and the second pass would then read it
            // as an empty one, so a missing fixture is caught here first.
            QVERIFY(QFileInfo::exists(fixture(file)));
            result = mirelo::loadEepFile(fixture(file), pattern);
        } else {
            TrickleDevice device(fileBytes(fixture(file)));
            result = mirelo::readEepDevice(device, pattern);
        }
        QCOMPARE(result.outcome, outcome);
        const QString difference = tableDifference(pattern, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(result.badDigit, badDigit);
        // A read that stopped at a bad line carries no problem code. The code is set exactly when
        // the outcome is Failed.
        QCOMPARE(result.problem == mirelo::EepLoadProblem::None,
                 outcome != EepLoadOutcome::Failed);
    }
}

void EepCodecTest::theLineThatStoppedTheReadIsNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("a line without colon, the second") << "line-without-colon.eep" << 2;
    QTest::newRow("an empty second line") << "empty-line.eep" << 2;
    QTest::newRow("a bad first line") << "bad-first-line.eep" << 1;
    QTest::newRow("a record past the table, the first") << "past-table.eep" << 1;
    QTest::newRow("a file read to its end names none") << "saved-counting.eep" << 0;
}

void EepCodecTest::theLineThatStoppedTheReadIsNamed()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    PatternBytes pattern{};
    QCOMPARE(mirelo::loadEepFile(fixture(file), pattern).lineNumber, line);
    // Line ends of every kind count alike.
    const QByteArray mixed = ":02000000ABCD86\r:02000200EF010C\n:02000400452301\r\nXYZ\n";
    TrickleDevice device(mixed);
    const mirelo::EepLoadResult read = mirelo::readEepDevice(device, pattern);
    QCOMPARE(read.outcome, EepLoadOutcome::StoppedAtBadLine);
    QCOMPARE(read.lineNumber, 4);
}

void EepCodecTest::linesOfAnyLength()
{
    // A megabyte of junk after each record, the last one without a line end.
    QByteArray data = ":02000000ABCD84";
    // The characters behind the record's own count are not looked at, which is why the X's raise
    // no bad digit below. The length makes a reader with a fixed line buffer fail.
    data += QByteArray(1 << 20, 'X');
    data += "\r\n:02000200EF0110";
    data += QByteArray(1 << 20, '\0');
    // The buffer works on data itself and not on a copy, so data must be complete before this and
    // outlive the read.
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    PatternBytes pattern = filledTable(sentinel);
    const mirelo::EepLoadResult result = mirelo::readEepDevice(buffer, pattern);
    QCOMPARE(result.outcome, EepLoadOutcome::Loaded);
    QVERIFY(!result.badDigit);
    PatternBytes expected = filledTable(sentinel);
    expected[0] = 0xCD;
    expected[1] = 0xAB;
    expected[2] = 0x01;
    expected[3] = 0xEF;
    const QString difference = tableDifference(pattern, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// What is wrong in a file is told beside what the reader stores, which stays as it always was:
// the checksum is still not needed to store a record, a slot named twice holds the later byte,
// a slot named by none keeps what the table held.
void EepCodecTest::damagedRecordsAreNamed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<EepLoadOutcome>("outcome");
    // How many records have a wrong checksum, and the first one's line.
    QTest::addColumn<int>("badChecksums");
    QTest::addColumn<int>("checksumLine");
    // How many data records name slots named before; the first one's line and address.
    QTest::addColumn<int>("repeated");
    QTest::addColumn<int>("repeatedLine");
    QTest::addColumn<int>("repeatedAddress");
    // Of the pattern's slots: how many no record named, and the lowest.
    QTest::addColumn<int>("unnamed");
    QTest::addColumn<int>("firstUnnamed");
    // A few slots as the read leaves them on a table of sentinels.
    QTest::addColumn<SlotValues>("spots");

    const auto loaded = EepLoadOutcome::Loaded;
    QTest::newRow("a saved file: nothing") << "saved-counting.eep" << loaded << 0 << 0 << 0 << 0
                                           << 0 << 0 << 0 << SlotValues{{0, 0}, {255, 255}};
    QTest::newRow("two wrong checksums, the first on line 3, stored all the same")
        << "damaged-checksums.eep" << loaded << 2 << 3 << 0 << 0 << 0 << 0 << 0
        << SlotValues{{0x20, 0x20}, {0x2F, 0x2F}, {0x80, 0x80}};
    QTest::newRow("line 5 names 0010 again: the later bytes win, 0040 to 004F named by none")
        << "damaged-repeated-record.eep" << loaded << 0 << 0 << 1 << 5 << 0x10 << 16 << 0x40
        << SlotValues{{0x10, 0x40}, {0x1F, 0x4F}, {0x40, sentinel}, {0x4F, sentinel},
                      {0x50, 0x50}};
    QTest::newRow("the first record twice") << "damaged-record-twice.eep" << loaded << 0 << 0
                                            << 1 << 2 << 0 << 0 << 0 << SlotValues{{0, 0}};
    QTest::newRow("half the records missing")
        << "damaged-missing-records.eep" << loaded << 0 << 0 << 0 << 0 << 0 << 128 << 0x80
        << SlotValues{{0x7F, 0x7F}, {0x80, sentinel}, {0xFF, sentinel}};
    QTest::newRow("the end record's checksum counts too")
        << "damaged-end-record.eep" << loaded << 1 << 17 << 0 << 0 << 0 << 0 << 0
        << SlotValues{{0xFF, 0xFF}};
    // The missing checksum counts as a wrong one. The record still names slots 0 and 1, which
    // leaves 256 - 2 = 254 unnamed, starting at 2.
    QTest::newRow("a record without its checksum")
        << "short-record.eep" << loaded << 1 << 1 << 0 << 0 << 0 << 254 << 2
        << SlotValues{{0, 0}, {2, sentinel}};
    // The record names slots 4 to 7, the additional byte included, so 252 remain and the lowest of
    // them is 0, ahead of the record.
    QTest::newRow("an odd count: checked as the record stands")
        << "odd-count.eep" << loaded << 1 << 1 << 0 << 0 << 0 << 252 << 0
        << SlotValues{{4, 0xBB}, {7, 0xCC}};
    QTest::newRow("an empty file names no slot") << "empty.eep" << loaded << 0 << 0 << 0 << 0 << 0
                                                 << 256 << 0 << SlotValues{{0, sentinel}};
    QTest::newRow("slots past the pattern are not the pattern's")
        << "high-addresses.eep" << loaded << 0 << 0 << 0 << 0 << 0 << 256 << 0 << SlotValues{};
    // A read that stopped says so itself; what it met before the stop is still told, and the
    // slots it never reached are not counted.
    QTest::newRow("a read that stopped at a bad line")
        << "line-without-colon.eep" << EepLoadOutcome::StoppedAtBadLine << 0 << 0 << 0 << 0 << 0
        << 0 << 0 << SlotValues{{0, 0xCD}};
    QTest::newRow("a read that failed past the table")
        << "past-table.eep" << EepLoadOutcome::Failed << 0 << 0 << 0 << 0 << 0 << 0 << 0
        << SlotValues{};
}

void EepCodecTest::damagedRecordsAreNamed()
{
    QFETCH(QString, file);
    QFETCH(EepLoadOutcome, outcome);
    QFETCH(int, badChecksums);
    QFETCH(int, checksumLine);
    QFETCH(int, repeated);
    QFETCH(int, repeatedLine);
    QFETCH(int, repeatedAddress);
    QFETCH(int, unnamed);
    QFETCH(int, firstUnnamed);
    QFETCH(SlotValues, spots);
    // Once from the file, once a byte at a time.
    for (int pass = 0; pass < 2; ++pass) {
        PatternBytes pattern = filledTable(sentinel);
        TrickleDevice device(fileBytes(fixture(file)));
        const mirelo::EepLoadResult result = pass == 0
                                                 ? mirelo::loadEepFile(fixture(file), pattern)
                                                 : mirelo::readEepDevice(device, pattern);
        QCOMPARE(result.outcome, outcome);
        const mirelo::EepDamage& damage = result.damage;
        QCOMPARE(damage.badChecksums, badChecksums);
        QCOMPARE(damage.firstBadChecksumLine, checksumLine);
        QCOMPARE(damage.repeatedRecords, repeated);
        QCOMPARE(damage.firstRepeatedLine, repeatedLine);
        QCOMPARE(damage.firstRepeatedAddress, repeatedAddress);
        QCOMPARE(damage.unnamedSlots, unnamed);
        QCOMPARE(damage.firstUnnamedSlot, firstUnnamed);
        // any() must agree with the three counts: a single wrong checksum, repeated record or
        // unnamed slot is enough to make it true.
        QCOMPARE(damage.any(), badChecksums + repeated + unnamed > 0);
        for (const SlotValue& slot : spots) {
            QCOMPARE(int(pattern[std::size_t(slot.slot)]), slot.value);
        }
    }
}

void EepCodecTest::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EepLoadOutcome>("outcome");
    QTest::addColumn<mirelo::EepLoadProblem>("problem");
    QTest::addColumn<mirelo::FileKind>("kind");
    using Problem = mirelo::EepLoadProblem;
    using mirelo::FileKind;
    // An empty name is no failure for a load: the outcome is Loaded and the table stays as it was.
    // A save with an empty name does fail, with NoName.
    QTest::newRow("no file name reads nothing")
        << QString() << EepLoadOutcome::Loaded << Problem::None << FileKind::Regular;
    QTest::newRow("missing file") << fixture("no-such-file.eep") << EepLoadOutcome::Failed
                                  << Problem::CannotOpen << FileKind::Regular;
    // Refused before anything reads them, so a pipe or a device cannot hold the caller.
    QTest::newRow("a folder") << QStringLiteral(EEP_FIXTURES_DIR) << EepLoadOutcome::Refused
                              << Problem::NotAFile << FileKind::Folder;
    QTest::newRow("a device that never ends") << QStringLiteral("/dev/zero")
                                              << EepLoadOutcome::Refused << Problem::NotAFile
                                              << FileKind::Device;
    // Reading a process's memory from offset 0 fails with an I/O error: a stand-in for a
    // failing disk.
    if (QFileInfo::exists("/proc/self/mem")) {
        QTest::newRow("a read error") << QStringLiteral("/proc/self/mem") << EepLoadOutcome::Failed
                                      << Problem::ReadFailed << FileKind::Regular;
    }
}

void EepCodecTest::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(EepLoadOutcome, outcome);
    QFETCH(mirelo::EepLoadProblem, problem);
    QFETCH(mirelo::FileKind, kind);
    PatternBytes pattern = filledTable(sentinel);
    const mirelo::EepLoadResult result = mirelo::loadEepFile(name, pattern);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.problem, problem);
    // The kind is checked for refused names alone; in the other rows the column holds Regular just
    // to fill it.
    if (outcome == EepLoadOutcome::Refused) {
        QCOMPARE(result.look.kind, kind);
    }
    // A system error text belongs to Failed only. A refusal explains itself through its look at
    // the name, and a load that went through has nothing to explain.
    QCOMPARE(result.systemError.isEmpty(), outcome != EepLoadOutcome::Failed);
    // Whatever the reason, the caller's table must come out untouched, so a caller can go on with
    // the pattern it had.
    QVERIFY(tableDifference(pattern, filledTable(sentinel)).isEmpty());
}

void EepCodecTest::saveFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<mirelo::SaveProblem>("problem");
    QTest::newRow("no file name") << QString() << false << mirelo::SaveProblem::NoName;
    QTest::newRow("a folder of that name: refused, looked at")
        << QStringLiteral("folder") << true << mirelo::SaveProblem::None;
    QTest::newRow("missing folder")
        << QStringLiteral("missing/pattern.eep") << false << mirelo::SaveProblem::FolderMissing;
}

void EepCodecTest::saveFailures()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QFETCH(mirelo::SaveProblem, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // An empty name stays empty. Joined to the folder's path it would name something again and
    // miss the NoName case.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);

    const mirelo::EepSaveResult result = mirelo::saveEepFile(path, countingTable());
    QVERIFY(!result.saved);
    QCOMPARE(result.refused, refused);
    QCOMPARE(result.problem, problem);
    if (refused) {
        QCOMPARE(result.look.kind, mirelo::FileKind::Folder);
    }
    // The flag speaks of an old pattern file that survived. None existed in these cases, so it
    // must stay false although the save failed.
    QVERIFY(!result.oldFileKept);
    QCOMPARE(result.fileName, path);
    // A failed save may not leave a temporary file behind, create the missing folder, or put
    // anything into the folder that bears the wanted name.
    QCOMPARE(folderEntries(dir.path()), QStringList{"folder"});
    QVERIFY(folderEntries(dir.filePath("folder")).isEmpty());
}

void EepCodecTest::fullDiskLeavesOldFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir(dir.path()).mkdir("disk"));
    // A small file system of its own can be filled without touching the real disk. 8k leaves room
    // for the old pattern file and little else.
    const ToolRun mount = runTool("mount", {"-t", "tmpfs", "-o", "size=8k", "tmpfs", disk});
    if (!mount.started || mount.exitCode != 0) {
        QSKIP(qPrintable("a full disk is made as a small tmpfs, and mounting one failed (it needs "
                         "root): " +
                         QString::fromLocal8Bit(mount.err).trimmed()));
    }
    // Runs on each way out, also when a QVERIFY returns early. It is declared after dir and so
    // runs before the temporary folder is removed, which could not succeed with the mount in
    // place.
    const auto unmount = qScopeGuard([&] { runTool("umount", {disk}); });

    const QString path = disk + "/pattern.eep";
    QVERIFY(mirelo::saveEepFile(path, filledTable(0x1F)).saved);
    const QByteArray old = fileBytes(path);
    QCOMPARE(old.size(), 733);
    {
        // The block around the filler closes it before the save, and an open file would also keep
        // the disk from being unmounted.
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'x');
        // Writes until the disk refuses. The flush after each block matters: write() alone may
        // just fill QFile's buffer and report success.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Makes sure that the disk really is full, since with room left the save below would succeed
    // and the test would prove nothing.
    QCOMPARE(QStorageInfo(disk).bytesAvailable(), qint64(0));

    const mirelo::EepSaveResult result = mirelo::saveEepFile(path, countingTable());
    QVERIFY(!result.saved);
    QCOMPARE(result.problem, mirelo::SaveProblem::DiskFull);
    QVERIFY(!result.systemError.isEmpty());
    QVERIFY(result.oldFileKept);
    QCOMPARE(fileBytes(path), old);
    // The two names show that the failed attempt has cleaned up after itself; a leftover would
    // also go on holding space on a full disk.
    QCOMPARE(folderEntries(disk), (QStringList{"filler", "pattern.eep"}));

    // With room again the same save goes through: it was the disk.
    QVERIFY(QFile::remove(disk + "/filler"));
    QVERIFY(mirelo::saveEepFile(path, countingTable()).saved);
    QCOMPARE(fileBytes(path), mirelo::eepFileText(countingTable()));
}

void EepCodecTest::refusalLeavesOldFileWhole_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<mirelo::SaveProblem>("problem");
    QTest::newRow("read-only folder, writable file")
        << false << true << false << mirelo::SaveProblem::FolderReadOnly;
    QTest::newRow("read-only file in a writable folder")
        << true << false << false << mirelo::SaveProblem::FileReadOnly;
    // The link's own folder can be written to, but what counts is the folder of the file behind
    // the link, so the problem is that of the target.
    QTest::newRow("link from a writable folder into a read-only one")
        << false << true << true << mirelo::SaveProblem::FolderReadOnly;
}

void EepCodecTest::refusalLeavesOldFileWhole()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, fileWritable);
    QFETCH(bool, throughLink);
    QFETCH(mirelo::SaveProblem, problem);

    // Root is never refused, so as root the save runs as the unprivileged user "nobody".
    QStringList command;
    // Only the save runs in another process. The test itself keeps its user, which it needs to set
    // permissions and to look at the result.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty()) {
            QSKIP("running as root, and setpriv is missing to make the save as an unprivileged "
                  "user, so the refusal cannot happen");
        }
        command = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    const auto readAndEnter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // QTemporaryDir opens its folder to the owner alone. Others must be able to enter it to reach
    // the probe and the pattern, but get no right to write.
    QVERIFY(QFile::setPermissions(dir.path(), readAndEnter | QFile::WriteOwner));
    const QString probe = dir.filePath("eep_save_probe");
    // The copy stands where the unprivileged user can reach it; the folder the probe was built in
    // may be closed to others.
    QVERIFY(QFile::copy(QStringLiteral(EEP_SAVE_PROBE), probe));
    QVERIFY(QFile::setPermissions(probe, readAndEnter));

    const QString folder = dir.filePath("patterns");
    QVERIFY(QDir(dir.path()).mkdir("patterns"));
    const QString path = folder + "/pattern.eep";
    // The old file has to be written before the permissions are taken away, because without root
    // the test itself would be refused afterwards.
    QVERIFY(writeBytes(path, mirelo::eepFileText(filledTable(0x1F))));
    const QByteArray old = fileBytes(path);
    // Write permission is given to everyone and not just the owner, since the file belongs to the
    // user running the test while the probe may run as another.
    QVERIFY(QFile::setPermissions(path, fileWritable ? readOnly | QFile::WriteOwner |
                                                           QFile::WriteGroup | QFile::WriteOther
                                                     : readOnly));
    QVERIFY(QFile::setPermissions(folder, folderWritable ? all : readAndEnter));
    // Gives the write permission back even after a failed check. As the later declaration it runs
    // before dir's destructor, which could not delete the contents of a read-only folder without
    // root.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, all); });
    QString saveName = path;
    if (throughLink) {
        QVERIFY(QDir(dir.path()).mkdir("links"));
        QVERIFY(QFile::setPermissions(dir.filePath("links"), all));
        saveName = dir.filePath("links/pattern.eep");
        QVERIFY(QFile::link(path, saveName));
    }

    command << probe << saveName;
    // The first entry is the program: setpriv as root, otherwise the probe itself. runTool takes
    // the list by reference, so it sees it without that entry whichever argument is evaluated
    // first.
    const ToolRun run = runTool(command.takeFirst(), command);
    QVERIFY(run.started);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QMap<QString, QString> fields;
    // The probe prints "key<TAB>value" lines. The empty rest after the last line end has no tab
    // and is passed over.
    for (const QByteArray& line : run.out.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab > 0) {
            fields.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
        }
    }
    QCOMPARE(fields.value("saved"), QStringLiteral("0"));
    // The probe prints the problem as the number of its enumerator, so probe and test have to be
    // built from the same SaveProblem.
    QCOMPARE(fields.value("problem"), QString::number(int(problem)));
    QVERIFY(!fields.value("system").isEmpty());
    QCOMPARE(fields.value("kept"), QStringLiteral("1"));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(folderEntries(folder), QStringList{"pattern.eep"});
    if (throughLink) {
        // The save must not have put a regular file in the link's place, nor left a temporary file
        // beside it, although that folder would have allowed both.
        QVERIFY(QFileInfo(saveName).isSymLink());
        QCOMPARE(folderEntries(dir.filePath("links")), QStringList{"pattern.eep"});
    }
}

void EepCodecTest::replacingKeepsModeAndLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved = mirelo::eepFileText(countingTable());
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

    const QString plain = dir.filePath("plain.eep");
    QVERIFY(writeBytes(plain, "old"));
    // Owner read and write plus group read, which differs from what a new file commonly gets, so a
    // save that creates a new file without carrying the mode over is noticed.
    QVERIFY(QFile::setPermissions(plain, ownerOnly | QFile::ReadGroup));
    // Read back instead of reusing the flags set above, because QFile::permissions also reports
    // what the current user may do.
    const auto plainMode = QFile::permissions(plain);
    QVERIFY(mirelo::saveEepFile(plain, countingTable()).saved);
    QCOMPARE(fileBytes(plain), saved);
    QCOMPARE(QFile::permissions(plain), plainMode);

    // A link stays a link; the file it names gets the new contents and keeps its mode.
    const QString target = dir.filePath("target.eep");
    const QString link = dir.filePath("link.eep");
    QVERIFY(writeBytes(target, "old"));
    QVERIFY(QFile::setPermissions(target, ownerOnly));
    const auto targetMode = QFile::permissions(target);
    QVERIFY(QFile::link(target, link));
    QVERIFY(mirelo::saveEepFile(link, countingTable()).saved);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(target), saved);
    QCOMPARE(QFile::permissions(target), targetMode);

    // A new file gets the mode any newly created file gets.
    const QString fresh = dir.filePath("fresh.eep");
    // An ordinary file written by the test shows which mode the process's umask gives, so the
    // expectation holds under whatever umask the test runs.
    const QString reference = dir.filePath("reference");
    QVERIFY(writeBytes(reference, "x"));
    QVERIFY(mirelo::saveEepFile(fresh, countingTable()).saved);
    QCOMPARE(QFile::permissions(fresh), QFile::permissions(reference));
    // Just the files made by name here: none of the three saves left a temporary file.
    QCOMPARE(folderEntries(dir.path()),
             (QStringList{"fresh.eep", "link.eep", "plain.eep", "reference", "target.eep"}));
}

MIRELO_TEST_MAIN_CORE(EepCodecTest)
#include "test_eepcodec.moc"
