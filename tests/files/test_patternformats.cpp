/*
 * Checks the three forms a 256-byte LED pattern is saved in, .eep, .bin and .csv: encoding and
 * decoding, picking a format from a name or from content, what is refused, and the name and format
 * Save As settles on. Where a test has a partner ending in _data, Qt Test calls that one first to
 * fill a table, then runs the test once per row, which fetches the columns by name.
 * everyByteValue() supplies the pattern for the format checks, and csvWith() a good .csv text with
 * one line swapped. The test object holds no state of its own.
 */
#include "pattern.h"
#include "eepcodec.h"
#include "patterncompare.h"
#include "patternformats.h"
#include "patterncsv.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QTest>

using namespace mirelo;

// The tables carry these enums through addColumn() and QFETCH, which work by way of Qt's meta-type
// system. The macro has to stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(mirelo::PatternFormat)
Q_DECLARE_METATYPE(mirelo::PatternDecodeProblem)

namespace {

// Held without a line end: it is compared with the first piece of a split text, and the row
// without a header skips header.size() + 1 bytes to get past the line feed too.
const QByteArray& header = mirelo::test::csvHeader;
using mirelo::test::csvWith;

// Holds each of the 256 values once, so a format that spoils a single value shows up. As 73 is
// odd, i * 73 + 5 does not repeat modulo 256: the first bytes are 5, 78, 151 and 224, and i = 4
// gives 297, which the cast wraps to 41.
PatternBytes everyByteValue()
{
    PatternBytes pattern{};
    for (int i = 0; i < patternByteCount; ++i) {
        pattern[std::size_t(i)] = quint8(i * 73 + 5); // a permutation of 0 to 255
    }
    return pattern;
}

} // namespace

// A slot whose name ends in _data is not run as a test but as the table of the slot named by the
// rest. Rename the two together, or the test loses its rows.
class TestPatternFormats : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesEveryFormat_data();
    void everyByteSurvivesEveryFormat();
    void eepIsTheEditorsFile();
    void formatByName_data();
    void formatByName();
    void formatByContent_data();
    void formatByContent();
    void csvAccepts_data();
    void csvAccepts();
    void refusals_data();
    void refusals();
    void whatSaveAsWrites_data();
    void whatSaveAsWrites();
    void firstDifference();
};

void TestPatternFormats::everyByteSurvivesEveryFormat_data()
{
    QTest::addColumn<PatternFormat>("format");
    QTest::newRow(".eep") << PatternFormat::Eep;
    QTest::newRow(".bin") << PatternFormat::Bin;
    QTest::newRow(".csv") << PatternFormat::Csv;
}

void TestPatternFormats::everyByteSurvivesEveryFormat()
{
    QFETCH(PatternFormat, format);
    const PatternBytes pattern = everyByteValue();
    // Both directions are told the format, so recognition by name or content plays no part here.
    const PatternDecodeResult decoded = decodePattern(encodePattern(pattern, format), format);
    QVERIFY(decoded.ok);
    QVERIFY(decoded.pattern == pattern);
    // What the program writes is never taken for damaged.
    QVERIFY(!decoded.eepDamage.any());
}

// A round trip would also pass if encoder and decoder were wrong in the same way. This pins the
// written bytes themselves: .eep against eepFileText(), .bin against the array's bytes in order,
// .csv against a row worked out by hand.
void TestPatternFormats::eepIsTheEditorsFile()
{
    const PatternBytes pattern = everyByteValue();
    QCOMPARE(encodePattern(pattern, PatternFormat::Eep), eepFileText(pattern));
    QCOMPARE(encodePattern(pattern, PatternFormat::Bin),
             QByteArray(reinterpret_cast<const char*>(pattern.data()), patternByteCount));
    // A byte holds the mode in its top three bits and 32 minus the time in the lower five. So
    // 0x4E, 010 01110, is mode 2 and time 32 - 14 = 18, and 0xE0 is mode 7 with the longest time,
    // 32.
    const QList<QByteArray> csv = encodePattern(pattern, PatternFormat::Csv).split('\n');
    QCOMPARE(csv.first(), header);
    // Step 1: 0x05 (mode 0, time 27), 0x4E (2, 18), 0x97 (4, 9), 0xE0 (7, 32).
    QCOMPARE(csv.at(1), QByteArray("0,27,2,18,4,9,7,32"));
}

void TestPatternFormats::formatByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none
    QTest::newRow("eep") << "a/b.eep" << int(PatternFormat::Eep);
    QTest::newRow("upper case") << "B.BIN" << int(PatternFormat::Bin);
    QTest::newRow("csv") << "kit.csv" << int(PatternFormat::Csv);
    QTest::newRow("hex") << "kit.hex" << -1;
    QTest::newRow("no extension") << "kit" << -1;
    // What counts is the part after the last slash; this dot belongs to the folder.
    QTest::newRow("extension of a folder only") << "a.eep/kit" << -1;
}

void TestPatternFormats::formatByName()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    // The optional is flattened to an int so that one column can hold both outcomes. That works as
    // long as no format has the number -1.
    const std::optional<PatternFormat> found = patternFormatForName(name);
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestPatternFormats::formatByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PatternFormat>("format");
    const PatternBytes pattern = everyByteValue();
    QTest::newRow("the editor's .eep")
        << encodePattern(pattern, PatternFormat::Eep) << PatternFormat::Eep;
    // A leading colon is enough for .eep even if the record is nonsense, so that the .eep reader
    // gets to say what is wrong with it.
    QTest::newRow("a broken .eep is still .eep") << QByteArray(":10zz\r\n") << PatternFormat::Eep;
    QTest::newRow("256 bytes") << encodePattern(pattern, PatternFormat::Bin) << PatternFormat::Bin;
    PatternBytes colonFirst = pattern;
    // A colon is 0x3A, 001 11010, so mode 1 and time 32 - 26 = 6: a real pattern can begin with
    // it. At exactly 256 bytes the length has to win over the colon.
    colonFirst[0] = quint8(':'); // mode 1, time 6 on LED1 in step 1
    QTest::newRow("256 bytes beginning with a colon")
        << encodePattern(colonFirst, PatternFormat::Bin) << PatternFormat::Bin;
    QTest::newRow("the .csv form")
        << encodePattern(pattern, PatternFormat::Csv) << PatternFormat::Csv;
    // 0x1F is mode 0, time 1, a valid pattern byte, so it is the length alone that rules out .bin.
    QTest::newRow("255 bytes: not .bin, so the .csv reader says what is wrong")
        << QByteArray(255, '\x1f') << PatternFormat::Csv;
    QTest::newRow("empty") << QByteArray() << PatternFormat::Csv;
}

void TestPatternFormats::formatByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PatternFormat, format);
    QCOMPARE(patternFormatForContent(bytes), format);
}

// Variants of one good text that have to decode to the same pattern, the one csvAccepts() builds.
void TestPatternFormats::csvAccepts_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray crlf = csvWith(5, "1,2,3,4,5,6,7,8");
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF line ends") << crlf;
    QTest::newRow("a byte order mark") << "\xEF\xBB\xBF" + csvWith(5, "1,2,3,4,5,6,7,8");
    QByteArray noEnd = csvWith(5, "1,2,3,4,5,6,7,8");
    // Takes off just the final line feed; the last step keeps its eight numbers.
    noEnd.chop(1);
    QTest::newRow("no last line end") << noEnd;
    QTest::newRow("blanks around the numbers") << csvWith(5, " 1 ,\t2, 3,4 ,5,6,7,  8");
    QTest::newRow("the header in another case")
        << csvWith(5, "1,2,3,4,5,6,7,8").replace("LED1 mode", "led1 MODE");
}

// Step 4 (line 5) holds LED1 mode 1 time 2 ... LED4 mode 7 time 8; the rest is mode 0, time 1.
void TestPatternFormats::csvAccepts()
{
    QFETCH(QByteArray, text);
    const PatternDecodeResult decoded = decodePattern(text, PatternFormat::Csv);
    // The problem's number is printed on failure, since a false ok would not tell which rule
    // refused the text.
    QVERIFY2(decoded.ok, qPrintable(QString::number(int(decoded.problem))));
    PatternBytes expected{};
    expected.fill(patternByte(0, 1));
    for (int led = 0; led < 4; ++led) {
        // patternIndex() counts steps and LEDs from 0, so step 4 is passed as 3. The last turn,
        // led = 3, gives mode 7 and time 8, which is the byte 0xE0 + 24 = 0xF8.
        expected[std::size_t(patternIndex(3, led))] = patternByte(2 * led + 1, 2 * led + 2);
    }
    QVERIFY(decoded.pattern == expected);
}

// Lines and columns count from 1, and a column is a field, not a character. A 0 means that no
// place is given.
void TestPatternFormats::refusals_data()
{
    QTest::addColumn<PatternFormat>("format");
    QTest::addColumn<QByteArray>("text");
    // The kind, for the front ends' words, with the line and column where one is known, and
    // the field found there (none: a null QVariant).
    QTest::addColumn<PatternDecodeProblem>("problem");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("field");
    // An invalid QVariant says there was no field at all, while QVariant(QByteArray("")) is a
    // field that was there and empty. The rows for seven numbers and for an empty field share a
    // problem kind and differ in this.
    const QVariant none;
    const auto csv = PatternFormat::Csv;
    QTest::newRow(".csv, empty") << csv << QByteArray() << PatternDecodeProblem::CsvEmpty << 1 << 1
                                 << none;
    QTest::newRow(".csv, no header")
        << csv << csvWith().mid(header.size() + 1) << PatternDecodeProblem::CsvHeader << 1 << 1
        << QVariant(QByteArray("0"));
    // Six names are left, so the first missing one is column 7.
    QTest::newRow(".csv, a header too short")
        << csv << csvWith().replace(",LED4 mode,LED4 time", "") << PatternDecodeProblem::CsvHeader
        << 1 << 7 << none;
    QTest::newRow(".csv, a header too long")
        << csv << csvWith().replace("LED4 time\n", "LED4 time, extra \n")
        << PatternDecodeProblem::CsvHeader << 1 << 9 << QVariant(QByteArray("extra"));
    QTest::newRow(".csv, 63 steps") << csv << csvWith().left(csvWith().size() - 16)
                                    << PatternDecodeProblem::CsvTooShort << 65 << 1 << none;
    QTest::newRow(".csv, a 66th line") << csv << csvWith() + "0,1,0,1,0,1,0,1\n"
                                       << PatternDecodeProblem::CsvTooManyLines << 66 << 1 << none;
    QTest::newRow(".csv, mode 8") << csv << csvWith(2, "0,1,8,1,0,1,0,1")
                                  << PatternDecodeProblem::CsvModeOutOfRange << 2 << 3
                                  << QVariant(QByteArray("8"));
    QTest::newRow(".csv, time 0") << csv << csvWith(3, "0,1,0,1,0,0,0,1")
                                  << PatternDecodeProblem::CsvTimeOutOfRange << 3 << 6
                                  << QVariant(QByteArray("0"));
    // The last field of the last step, LED4's time in step 64, and one more than the highest time.
    QTest::newRow(".csv, time 33") << csv << csvWith(65, "0,1,0,1,0,1,0,33")
                                   << PatternDecodeProblem::CsvTimeOutOfRange << 65 << 8
                                   << QVariant(QByteArray("33"));
    // Too large for the built-in integer types, yet it has to be called out of range. Digits make
    // a number whatever their size, while a sign, as in the next row, does not.
    QTest::newRow(".csv, a huge number")
        << csv << csvWith(2, "0,9999999999999999999999999,0,1,0,1,0,1")
        << PatternDecodeProblem::CsvTimeOutOfRange << 2 << 2
        << QVariant(QByteArray("9999999999999999999999999"));
    QTest::newRow(".csv, a negative number")
        << csv << csvWith(2, "-1,1,0,1,0,1,0,1") << PatternDecodeProblem::CsvNotANumber << 2 << 1
        << QVariant(QByteArray("-1"));
    QTest::newRow(".csv, blanks around a field are not part of it")
        << csv << csvWith(2, "0,1,0,\t x1 ,0,1,0,1") << PatternDecodeProblem::CsvNotANumber << 2
        << 4 << QVariant(QByteArray("x1"));
    QTest::newRow(".csv, seven numbers") << csv << csvWith(2, "0,1,0,1,0,1,0")
                                         << PatternDecodeProblem::CsvNumberMissing << 2 << 8
                                         << none;
    QTest::newRow(".csv, nine numbers") << csv << csvWith(2, "0,1,0,1,0,1,0,1,0")
                                        << PatternDecodeProblem::CsvTooManyNumbers << 2 << 9
                                        << none;
    QTest::newRow(".csv, an empty field: a field, empty")
        << csv << csvWith(2, "0,,0,1,0,1,0,1") << PatternDecodeProblem::CsvNumberMissing << 2 << 2
        << QVariant(QByteArray(""));
    const auto bin = PatternFormat::Bin;
    QTest::newRow(".bin, empty") << bin << QByteArray() << PatternDecodeProblem::BinSize << 0 << 0
                                 << none;
    QTest::newRow(".bin, 257 bytes") << bin << QByteArray(257, '\0')
                                     << PatternDecodeProblem::BinSize << 0 << 0 << none;
    const auto eep = PatternFormat::Eep;
    QTest::newRow(".eep, empty") << eep << QByteArray() << PatternDecodeProblem::EepNoPatternSlots
                                 << 0 << 0 << none;
    // The record itself is well formed, but it closes the file before any data came, so the
    // outcome is the same as for an empty file.
    QTest::newRow(".eep, the end record alone")
        << eep << QByteArray(":00000001FF\r\n") << PatternDecodeProblem::EepNoPatternSlots << 0
        << 0 << none;
    QTest::newRow(".eep, a line that is no record")
        << eep << QByteArray(":0200000001020B\r\nhello\r\n") << PatternDecodeProblem::EepNotARecord
        << 2 << 0 << none;
    // The case of ff is the one fault here: 02 + FF + 02 is 0x103, and the checksum FD brings the
    // low byte to 0 as it should.
    QTest::newRow(".eep, lower-case digits")
        << eep << QByteArray(":02000000ff02FD\r\n") << PatternDecodeProblem::EepBadDigit << 0 << 0
        << none;
    // The record's address is 0x0200, that is 512, and it is the address that gets it refused.
    QTest::newRow(".eep, past the table") << eep << QByteArray(":040200000102030400\r\n")
                                          << PatternDecodeProblem::EepPastTable << 0 << 0 << none;
}

void TestPatternFormats::refusals()
{
    QFETCH(PatternFormat, format);
    QFETCH(QByteArray, text);
    QFETCH(PatternDecodeProblem, problem);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QVariant, field);
    const PatternDecodeResult decoded = decodePattern(text, format);
    QVERIFY(!decoded.ok);
    QCOMPARE(decoded.problem, problem);
    QCOMPARE(decoded.line, line);
    QCOMPARE(decoded.column, column);
    // Presence is compared before the text, because the optional may be read only when it holds a
    // field.
    QCOMPARE(decoded.field.has_value(), field.isValid());
    if (field.isValid()) {
        QCOMPARE(*decoded.field, field.toByteArray());
    }
    // A wrong size has no line or column to point at, so the result carries the byte count
    // instead: 0 and 257 in the two rows.
    if (problem == PatternDecodeProblem::BinSize) {
        QCOMPARE(decoded.byteCount, text.size());
    }
}

// A known extension in the typed name wins over the chosen format. Otherwise the choice decides,
// and .bin and .csv add their extension, while .eep leaves the bare name as it is.
void TestPatternFormats::whatSaveAsWrites_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<PatternFormat>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<PatternFormat>("format");
    const auto eep = PatternFormat::Eep;
    const auto bin = PatternFormat::Bin;
    const auto csv = PatternFormat::Csv;
    QTest::newRow(".eep chosen, no extension: as typed") << "/p/kit" << eep << "/p/kit" << eep;
    QTest::newRow(".bin chosen, no extension: .bin added") << "/p/kit" << bin << "/p/kit.bin"
                                                           << bin;
    QTest::newRow(".csv chosen, another extension: .csv added")
        << "/p/kit.txt" << csv << "/p/kit.txt.csv" << csv;
    QTest::newRow("the name's extension decides") << "/p/kit.CSV" << eep << "/p/kit.CSV" << csv;
    QTest::newRow(".eep named, .bin chosen") << "/p/kit.eep" << bin << "/p/kit.eep" << eep;
    QTest::newRow("a dot in the folder only") << "/p.d/kit" << bin << "/p.d/kit.bin" << bin;
}

void TestPatternFormats::whatSaveAsWrites()
{
    QFETCH(QString, typed);
    QFETCH(PatternFormat, chosen);
    QFETCH(QString, saved);
    QFETCH(PatternFormat, format);
    // For a name without an extension editorFormatForName() differs from patternFormatForName():
    // /p/kit has to come back as .eep here, while formatByName() expects no format for kit.
    const mirelo::SaveTarget target = mirelo::saveTargetFor(typed, chosen);
    QCOMPARE(target.fileName, saved);
    QCOMPARE(target.format, format);
    // And Open reads it back in that format.
    QCOMPARE(mirelo::editorFormatForName(target.fileName), format);
}

// The calls spell out mirelo:: because inside this class the plain name finds the test slot
// itself, which takes no arguments.
void TestPatternFormats::firstDifference()
{
    PatternBytes a{};
    PatternBytes b{};
    QVERIFY(!mirelo::firstDifference(a, b));
    // Indexes count from 0 here and from 1 in the result, so 11 and 2 come back as step 12 and LED
    // 3. The byte is mode 4, time 20: 0x80 + 12 = 0x8C, against 0 in a.
    b[std::size_t(patternIndex(11, 2))] = patternByte(4, 20);
    // A second difference further on: it has to be counted, but must not change which place is
    // reported.
    b[255] = 1;
    const std::optional<PatternDifference> difference = mirelo::firstDifference(a, b);
    QVERIFY(difference);
    QCOMPARE(difference->step, 12);
    QCOMPARE(difference->led, 3);
    QCOMPARE(difference->differingBytes, 2);
    QCOMPARE(difference->expected, quint8(0));
    QCOMPARE(difference->actual, patternByte(4, 20));
}

// The class is defined in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included after it, on the next line.
MIRELO_TEST_MAIN_WITH(QCoreApplication, TestPatternFormats)
#include "test_patternformats.moc"
