// mirelo-cli's words for what the file routines found, whole: scripts and users read them, so a
// changed word is a changed interface.

#include "filetexts.h"
#include "pattern.h"
#include "patterncsv.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QTest>

using namespace mirelo;

// QFETCH and addColumn() carry the values in a QVariant, which needs both types declared, at
// global scope and before their first use.
Q_DECLARE_METATYPE(mirelo::PatternFormat)
Q_DECLARE_METATYPE(mirelo::EepDamage)

namespace {

const QByteArray& header = mirelo::test::csvHeader;
using mirelo::test::csvWith;

// Puts together what reading a file would give, but from bytes in memory, so the rows need no
// files on disk.
PatternFileRead readOf(const QByteArray& bytes, PatternFormat format)
{
    PatternFileRead read;
    read.format = format;
    read.file.bytes = bytes;
    read.content = decodePattern(bytes, format);
    return read;
}

} // namespace

class TestFileTexts : public QObject
{
    Q_OBJECT

private slots:
    void notAPattern_data();
    void notAPattern();
    void damagedEep_data();
    void damagedEep();
    void difference();
};

void TestFileTexts::notAPattern_data()
{
    QTest::addColumn<PatternFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const auto csv = PatternFormat::Csv;
    const QString expectedHeader =
        QStringLiteral("expected the header \"%1\"").arg(QString::fromLatin1(header));
    QTest::newRow(".csv, empty")
        << csv << QByteArray()
        << "p: not a .csv pattern: line 1, column 1: the file is empty; the header line is missing";
    QTest::newRow(".csv, no header")
        << csv << csvWith().mid(header.size() + 1)
        << "p: not a .csv pattern: line 1, column 1: " + expectedHeader + ", found \"0\"";
    // Without "LED2 mode" the fields after it move up by one, so the third is "LED2 time". The
    // first field that differs is the one reported.
    QTest::newRow(".csv, a header cut short")
        << csv << csvWith().replace(",LED2 mode,", ",")
        << "p: not a .csv pattern: line 1, column 3: " + expectedHeader + ", found \"LED2 time\"";
    // Six fields are all correct as far as they go, so the error lies at the seventh, where
    // nothing is found.
    QTest::newRow(".csv, a header of six fields")
        << csv << csvWith().replace(",LED4 mode,LED4 time", "")
        << "p: not a .csv pattern: line 1, column 7: " + expectedHeader + ", found nothing";
    QTest::newRow(".csv, a header of nine fields")
        << csv << csvWith().replace("LED4 time\n", "LED4 time,x\n")
        << "p: not a .csv pattern: line 1, column 9: the header has 8 fields, found \"x\"";
    // The literal is split because b, a and d are hex digits, which "\x1b" would otherwise take in
    // as part of its escape. The message shows the control character as "?".
    QTest::newRow(".csv, a control character in the header is not echoed")
        << csv
        << csvWith().replace("LED1 time", "\x1b"
                                          "bad")
        << "p: not a .csv pattern: line 1, column 2: " + expectedHeader + ", found \"?bad\"";
    QTest::newRow(".csv, 63 steps")
        << csv << csvWith().left(csvWith().size() - 16)
        << "p: not a .csv pattern: line 65, column 1: the file ends after step 63; a pattern has "
           "64 steps";
    QTest::newRow(".csv, the header alone")
        << csv << header + '\n'
        << "p: not a .csv pattern: line 2, column 1: the file ends after step 0; a pattern has 64 "
           "steps";
    QTest::newRow(".csv, a 66th line")
        << csv << csvWith() + "0,1,0,1,0,1,0,1\n"
        << "p: not a .csv pattern: line 66, column 1: more lines than the header and 64 steps";
    // 8 is the first value above the modes 0 to 7.
    QTest::newRow(".csv, mode 8")
        << csv << csvWith(2, "0,1,8,1,0,1,0,1")
        << "p: not a .csv pattern: line 2, column 3 (LED2 mode): \"8\" is out of range; a mode is "
           "0 to 7";
    // Times begin at 1, so 0 is refused here although it is a valid mode.
    QTest::newRow(".csv, time 0")
        << csv << csvWith(3, "0,1,0,1,0,0,0,1")
        << "p: not a .csv pattern: line 3, column 6 (LED3 time): \"0\" is out of range; a time is "
           "1 to 32";
    // The number is too large for a 64-bit integer. It still has to be called out of range, not
    // "not a whole number", and the echo is cut short and closed with "...".
    QTest::newRow(".csv, a huge number, cut")
        << csv << csvWith(2, "0,9999999999999999999999999,0,1,0,1,0,1")
        << "p: not a .csv pattern: line 2, column 2 (LED1 time): \"99999999999999999999...\" is "
           "out of range; a time is 1 to 32";
    // The sign already makes the field no whole number, so no range is mentioned.
    QTest::newRow(".csv, a negative number")
        << csv << csvWith(2, "-1,1,0,1,0,1,0,1")
        << "p: not a .csv pattern: line 2, column 1 (LED1 mode): \"-1\" is not a whole number";
    QTest::newRow(".csv, a control character is not echoed")
        << csv << csvWith(2, "\x1b[31m,1,0,1,0,1,0,1")
        << "p: not a .csv pattern: line 2, column 1 (LED1 mode): \"?[31m\" is not a whole number";
    // A field that is not there is "missing" at the column it would have had, unlike the field
    // further down that is there but empty.
    QTest::newRow(".csv, seven numbers")
        << csv << csvWith(2, "0,1,0,1,0,1,0")
        << "p: not a .csv pattern: line 2, column 8 (LED4 time): missing; a step line has 8 "
           "numbers";
    QTest::newRow(".csv, nine numbers")
        << csv << csvWith(2, "0,1,0,1,0,1,0,1,0")
        << "p: not a .csv pattern: line 2, column 9: more than 8 numbers on the line";
    QTest::newRow(".csv, an empty field")
        << csv << csvWith(2, "0,,0,1,0,1,0,1")
        << "p: not a .csv pattern: line 2, column 2 (LED1 time): empty; a number is expected";
    const auto bin = PatternFormat::Bin;
    QTest::newRow(".bin, 257 bytes")
        << bin << QByteArray(257, '\0')
        << "p: not a .bin pattern: the file holds 257 bytes; a .bin pattern is exactly 256 bytes";
    const auto eep = PatternFormat::Eep;
    // The end record is well formed, but a file has to name at least one of the pattern's 256
    // slots, 0000 to 00FF.
    QTest::newRow(".eep, the end record alone")
        << eep << QByteArray(":00000001FF\r\n")
        << "p: not a .eep pattern: no data record for the pattern's slots (0000 to 00FF)";
    QTest::newRow(".eep, a line that is no record")
        << eep << QByteArray(":0200000001020B\r\nhello\r\n")
        << "p: not a .eep pattern: a line does not begin with \":\"; it is no Intel-HEX record";
    // The checksum is right: 02 + FF + 02 is 103 in hex, and FD brings the low byte to zero. Only
    // the lower-case digits are wrong.
    QTest::newRow(".eep, lower-case digits")
        << eep << QByteArray(":02000000ff02FD\r\n")
        << "p: not a .eep pattern: a record holds a character that is no upper-case hex digit "
           "(0-9, A-F)";
    // Four data bytes from address 0200 reach up to 0203, past 0200, the last slot of the table.
    // The table is longer than the pattern, whose slots end at 00FF.
    QTest::newRow(".eep, past the table")
        << eep << QByteArray(":040200000102030400\r\n")
        << "p: not a .eep pattern: a record names slots beyond the end of the table (0000 to "
           "0200)";
}

// ok() is checked first, because the text is only asked for a read that failed.
void TestFileTexts::notAPattern()
{
    QFETCH(PatternFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const PatternFileRead read = readOf(bytes, format);
    QVERIFY(!read.ok());
    QCOMPARE(cli::readFailureText(QStringLiteral("p"), format, read), text);
}

// The damage is filled in by hand instead of decoded from a file, so each count and line can be
// chosen freely.
void TestFileTexts::damagedEep_data()
{
    QTest::addColumn<EepDamage>("damage");
    QTest::addColumn<QString>("problems");
    EepDamage checksum;
    checksum.badChecksums = 1;
    checksum.firstBadChecksumLine = 3;
    QTest::newRow("one wrong checksum") << checksum << "line 3: the checksum does not match";
    // All three kinds together fix their order and the "; " between them. The number of bad
    // checksums is added only when there is more than one, and addresses are written with four hex
    // digits: 0x10 becomes 0010.
    EepDamage all;
    all.badChecksums = 2;
    all.firstBadChecksumLine = 3;
    all.repeatedRecords = 1;
    all.firstRepeatedLine = 5;
    all.firstRepeatedAddress = 0x10;
    all.unnamedSlots = 16;
    all.firstUnnamedSlot = 0x40;
    QTest::newRow("each kind, with its first line")
        << all
        << "line 3: the checksum does not match (2 records in all); line 5: the record at 0010 "
           "names slots an earlier record named; 16 slots are named by no record (the first 0040)";
    // A single slot has its own wording, with the address in place of the count.
    EepDamage oneSlot;
    oneSlot.unnamedSlots = 1;
    oneSlot.firstUnnamedSlot = 0xFF;
    QTest::newRow("one slot named by none") << oneSlot << "slot 00FF is named by no record";
}

// One list of problems serves two messages: the refusal, which points to --lenient, and the
// warning for a damaged file that was read all the same.
void TestFileTexts::damagedEep()
{
    QFETCH(EepDamage, damage);
    QFETCH(QString, problems);
    QCOMPARE(cli::damagedFileText(QStringLiteral("p.eep"), damage),
             "p.eep: a damaged .eep pattern: " + problems +
                 " (--lenient reads it as the editor does)");
    QCOMPARE(cli::damageWarningText(QStringLiteral("p.eep"), damage),
             "p.eep: read as the editor reads it, though damaged: " + problems);
}

// The members are the step, the LED, the expected byte, the found byte and the number of bytes
// that differ. That number also decides between "byte differs" and "bytes differ".
void TestFileTexts::difference()
{
    const PatternDifference one{12, 3, patternByte(4, 20), patternByte(0, 1), 1};
    QCOMPARE(cli::differenceText(one),
             QStringLiteral("step 12, LED 3: mode 4 time 20 expected, mode 0 time 1 found; 1 byte "
                            "differs"));
    // The expected byte is a plain 0, and it reads as mode 0 time 32, not time 0: a zero stands
    // for the longest time.
    const PatternDifference more{1, 4, 0, patternByte(7, 32), 3};
    QCOMPARE(cli::differenceText(more),
             QStringLiteral("step 1, LED 4: mode 0 time 32 expected, mode 7 time 32 found; 3 bytes "
                            "differ"));
}

MIRELO_TEST_MAIN_WITH(QCoreApplication, TestFileTexts)
#include "test_filetexts.moc"
