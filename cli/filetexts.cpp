/*
 * Turns the results of reading, decoding, comparing and saving pattern files into one-line
 * messages for a shell user. The failure and damage messages begin with the file name and take
 * their reason from the helpers in the unnamed namespace: readFailureText() chooses between a file
 * that could not be read and one whose content did not decode, and both damage messages share
 * damageText(). Nothing here prints or keeps state, so the functions may be called in any order
 * and the caller decides where the text goes.
 */
#include "filetexts.h"

#include "pattern.h"

#include <QStringList>

#include <algorithm>

namespace mirelo::cli {

namespace {

// Gives only the reason, to be set after "cannot read: ". None gives an empty string. With no
// default case, a compiler that warns about unhandled enum values points out a new problem that
// has no text yet.
QString readProblemText(ReadProblem problem)
{
    switch (problem) {
    case ReadProblem::None:
        break;
    case ReadProblem::NoName:
        return QStringLiteral("no file name");
    case ReadProblem::NotFound:
        return QStringLiteral("no such file");
    case ReadProblem::IsFolder:
        return QStringLiteral("it is a folder");
    case ReadProblem::NotRegular:
        return QStringLiteral("not a regular file (a device, a pipe or a socket), so it is not "
                              "read");
    case ReadProblem::TooLarge:
        return QStringLiteral("larger than 1 MiB; no pattern file is that large");
    case ReadProblem::CannotOpen:
        return QStringLiteral("cannot open it");
    case ReadProblem::ReadFailed:
        return QStringLiteral("reading it failed");
    }
    return {};
}

// The counterpart of readProblemText() for saving, set after "cannot write: ". None gives an empty
// string here too.
QString saveProblemText(SaveProblem problem)
{
    switch (problem) {
    case SaveProblem::None:
        break;
    case SaveProblem::NoName:
        return QStringLiteral("no file name");
    case SaveProblem::IsFolder:
        return QStringLiteral("a folder of that name is in the way");
    case SaveProblem::NotRegular:
        return QStringLiteral("something that is not a file (a device or a pipe) has that name");
    case SaveProblem::ForeignLink:
        return QStringLiteral("it is a link another user put in a shared folder; it is not "
                              "followed");
    case SaveProblem::FolderMissing:
        return QStringLiteral("the folder does not exist");
    case SaveProblem::FileReadOnly:
        return QStringLiteral("the file is read-only");
    case SaveProblem::FolderReadOnly:
        return QStringLiteral("the folder is not writable");
    case SaveProblem::CannotCreate:
        return QStringLiteral("cannot create the file");
    case SaveProblem::DiskFull:
        return QStringLiteral("the disk is full");
    case SaveProblem::WriteFailed:
        return QStringLiteral("writing failed");
    case SaveProblem::ReplaceFailed:
        return QStringLiteral("cannot put the new file in place of the old one");
    }
    return {};
}

// Adds the system's own words in parentheses. An empty systemError leaves the text as it is, so no
// empty pair of parentheses appears.
QString withSystemError(QString text, const QString& systemError)
{
    if (!systemError.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(systemError);
    }
    return text;
}

// Writes a slot as four upper-case hex digits, padded with zeros, the way addresses stand in the
// messages: 255 gives "00FF".
QString hexSlot(int slot)
{
    return QStringLiteral("%1").arg(slot, 4, 16, QLatin1Char('0')).toUpper();
}

// Columns count from 1 and come in pairs, the mode before the time. Column 1 is "LED1 mode" and
// column 2 "LED1 time"; column 7 gives (7 - 1) / 2 + 1 = 4 and is odd, so it is "LED4 mode".
QString csvColumnName(int column)
{
    return QStringLiteral("LED%1 %2")
        .arg((column - 1) / 2 + 1)
        .arg(column % 2 == 1 ? QStringLiteral("mode") : QStringLiteral("time"));
}

// A field as it may be quoted in a message: printable ASCII only, so that nothing from the file
// can steer a terminal, and short.
QString quotedField(const QByteArray& field)
{
    // Counted in bytes of the field, without the quotes and the dots added below.
    constexpr qsizetype longest = 20;
    QString text;
    for (qsizetype i = 0; i < std::min(field.size(), longest); ++i) {
        const char c = field[i];
        // Bytes above 0x7E become "?" whether char is signed or not: as a signed char those from
        // 0x80 are negative and fail the first test, as an unsigned one they fail the second.
        text += (c >= 0x20 && c <= 0x7E) ? QChar::fromLatin1(c) : QChar(u'?');
    }
    // The dots show that the field was cut: 20 bytes are quoted whole, 21 give the first 20 and
    // "...".
    if (field.size() > longest) {
        text += QStringLiteral("...");
    }
    return u'"' + text + u'"';
}

// For problems of a line or of the whole file. The text goes in last, after both numbers, so a
// "%1" quoted from the file is not taken for a place to fill.
QString atLine(const PatternDecodeResult& result, const QString& what)
{
    return QStringLiteral("line %1, column %2: %3").arg(result.line).arg(result.column).arg(what);
}

// For problems of one number on a step line; it also names the column. The column must be one of
// the CSV's own, 1 to 8, for the name to mean anything. The name and the text go in with one call,
// so a "%" sign in the text stays as it is.
QString inColumn(const PatternDecodeResult& result, const QString& what)
{
    return QStringLiteral("line %1, column %2 (%3): %4")
        .arg(result.line)
        .arg(result.column)
        .arg(csvColumnName(result.column), what);
}

// Explains why the content is no pattern. Which members of the result are used depends on the
// problem: the byte count for a .bin, the line, column and field for a .csv, and none of them for
// an .eep.
QString decodeProblemText(const PatternDecodeResult& result)
{
    // A mode and a time for each of four LEDs; csvColumnName() relies on the same layout.
    constexpr int csvColumns = 8;
    // A field that is absent and one that is empty both become a bare pair of quotes here, so the
    // cases that must tell them apart test result.field itself.
    const QString field = quotedField(result.field.value_or(QByteArray()));
    switch (result.problem) {
    case PatternDecodeProblem::None:
        break;
    case PatternDecodeProblem::BinSize:
        return QStringLiteral("the file holds %1 bytes; a .bin pattern is exactly %2 bytes")
            .arg(result.byteCount)
            .arg(patternByteCount);
    case PatternDecodeProblem::EepNotARecord:
        return QStringLiteral("a line does not begin with \":\"; it is no Intel-HEX record");
    case PatternDecodeProblem::EepPastTable:
        // The limit is one past the last slot, hence the subtraction.
        return QStringLiteral("a record names slots beyond the end of the table (0000 to %1)")
            .arg(hexSlot(eepSlotLimit - 1));
    case PatternDecodeProblem::EepBadDigit:
        return QStringLiteral(
            "a record holds a character that is no upper-case hex digit (0-9, A-F)");
    case PatternDecodeProblem::EepNoPatternSlots:
        return QStringLiteral("no data record for the pattern's slots (0000 to 00FF)");
    case PatternDecodeProblem::EepUnreadable:
        return QStringLiteral("the .eep text could not be read");
    case PatternDecodeProblem::CsvEmpty:
        return atLine(result, QStringLiteral("the file is empty; the header line is missing"));
    case PatternDecodeProblem::CsvHeader:
        // A column up to 8 means that a header field is wrong or absent, so the whole header is
        // shown. Column 9 means that there is a field too many, so the expected number of fields
        // is given instead. Both parts go in with one call, which keeps a "%2" in the quoted field
        // from being replaced.
        return atLine(result, QStringLiteral("%1, %2").arg(
                                  result.column <= csvColumns
                                      ? QStringLiteral("expected the header \"%1\"")
                                            .arg(QString::fromLatin1(csvHeader))
                                      : QStringLiteral("the header has %1 fields").arg(csvColumns),
                                  result.field ? QStringLiteral("found %1").arg(field)
                                               : QStringLiteral("found nothing")));
    case PatternDecodeProblem::CsvTooShort:
        return atLine(result, QStringLiteral("the file ends after step %1; a pattern has %2 steps")
                                  .arg(result.line - 2)
                                  .arg(patternStepCount));
    case PatternDecodeProblem::CsvTooManyNumbers:
        return atLine(result, QStringLiteral("more than %1 numbers on the line").arg(csvColumns));
    case PatternDecodeProblem::CsvNumberMissing:
        // A field that is there but empty (two commas in a row) is told apart from a line that
        // ends too early.
        return inColumn(
            result, result.field
                        ? QStringLiteral("empty; a number is expected")
                        : QStringLiteral("missing; a step line has %1 numbers").arg(csvColumns));
    case PatternDecodeProblem::CsvNotANumber:
        return inColumn(result, QStringLiteral("%1 is not a whole number").arg(field));
    case PatternDecodeProblem::CsvModeOutOfRange:
        return inColumn(result, QStringLiteral("%1 is out of range; a mode is 0 to 7").arg(field));
    case PatternDecodeProblem::CsvTimeOutOfRange:
        return inColumn(result, QStringLiteral("%1 is out of range; a time is 1 to 32").arg(field));
    case PatternDecodeProblem::CsvTooManyLines:
        return atLine(
            result,
            QStringLiteral("more lines than the header and %1 steps").arg(patternStepCount));
    }
    return {};
}

// Adds the total only when there is more than one record, since the text already names the first.
// The count is filled in after the text, so the text must hold no "%" place marker of its own.
QString inAll(int count, const QString& what)
{
    return count > 1 ? QStringLiteral("%1 (%2 records in all)").arg(what).arg(count) : what;
}

// One pattern byte holds both the mode and the time; patternMode() and patternTime() take them
// apart.
QString modeAndTime(quint8 b)
{
    return QStringLiteral("mode %1 time %2").arg(patternMode(b)).arg(patternTime(b));
}

} // namespace

// Csv leaves the switch and shares the final return, so every path gives a name.
QString formatName(PatternFormat format)
{
    switch (format) {
    case PatternFormat::Eep:
        return QStringLiteral(".eep");
    case PatternFormat::Bin:
        return QStringLiteral(".bin");
    case PatternFormat::Csv:
        break;
    }
    return QStringLiteral(".csv");
}

// The content is looked at only when the file itself was read; before that there is no decoding
// result to explain. The format is the one the file was read as, and it is named in the message.
QString readFailureText(const QString& name, PatternFormat format, const PatternFileRead& read)
{
    if (!read.file.ok()) {
        return QStringLiteral("%1: cannot read: %2")
            .arg(name, withSystemError(readProblemText(read.file.problem), read.file.systemError));
    }
    return QStringLiteral("%1: not a %2 pattern: %3")
        .arg(name, formatName(format), decodeProblemText(read.content));
}

QString damageText(const EepDamage& damage)
{
    QStringList problems;
    if (damage.badChecksums > 0) {
        problems +=
            inAll(damage.badChecksums, QStringLiteral("line %1: the checksum does not match")
                                           .arg(damage.firstBadChecksumLine));
    }
    // The address is that of the first repeated record; the total counts records, not slots.
    if (damage.repeatedRecords > 0) {
        problems += inAll(damage.repeatedRecords,
                          QStringLiteral("line %1: the record at %2 names slots an earlier "
                                         "record named")
                              .arg(damage.firstRepeatedLine)
                              .arg(hexSlot(damage.firstRepeatedAddress)));
    }
    // A single slot has its own wording; for several, the count and the first one are given. These
    // have no line number, since no record names them.
    if (damage.unnamedSlots == 1) {
        problems +=
            QStringLiteral("slot %1 is named by no record").arg(hexSlot(damage.firstUnnamedSlot));
    } else if (damage.unnamedSlots > 1) {
        problems += QStringLiteral("%1 slots are named by no record (the first %2)")
                        .arg(damage.unnamedSlots)
                        .arg(hexSlot(damage.firstUnnamedSlot));
    }
    return problems.join(QStringLiteral("; "));
}

// For a file that is refused, so it tells the user which option would accept it.
QString damagedFileText(const QString& name, const EepDamage& damage)
{
    return QStringLiteral("%1: a damaged .eep pattern: %2 (--lenient reads it as the editor does)")
        .arg(name, damageText(damage));
}

// For a file that is used all the same under --lenient; the damage is worded just as in the
// refusal.
QString damageWarningText(const QString& name, const EepDamage& damage)
{
    return QStringLiteral("%1: read as the editor reads it, though damaged: %2")
        .arg(name, damageText(damage));
}

// Describes the first difference in full and gives the number of differing bytes for the rest. The
// last place takes the singular for exactly one byte.
QString differenceText(const PatternDifference& difference)
{
    return QStringLiteral("step %1, LED %2: %3 expected, %4 found; %5 %6")
        .arg(difference.step)
        .arg(difference.led)
        .arg(modeAndTime(difference.expected), modeAndTime(difference.actual))
        .arg(difference.differingBytes)
        .arg(difference.differingBytes == 1 ? QStringLiteral("byte differs")
                                            : QStringLiteral("bytes differ"));
}

QString saveFailureText(const QString& name, const FileSaveResult& saved)
{
    QString text =
        QStringLiteral("%1: cannot write: %2")
            .arg(name, withSystemError(saveProblemText(saved.problem), saved.systemError));
    // Added only when the save result says so, so that the user knows whether the earlier content
    // is still there.
    if (saved.oldFileKept) {
        text += QStringLiteral("; the file that was there is unchanged");
    }
    return text;
}

} // namespace mirelo::cli
