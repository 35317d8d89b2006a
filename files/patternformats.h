#pragma once

#include "eepcodec.h"
#include "fileaccess.h"
#include "pattern.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace mirelo {

// The three file forms of a pattern:
// - ".eep": Intel-HEX text, byte for byte as the editor saves it;
// - ".bin": the 256 bytes in slot order, nothing else;
// - ".csv": a header line, then one line a step of eight numbers, LED1 mode, LED1 time, ...
//   LED4 time, as the grid shows them (mode 0 to 7, time 1 to 32), for spreadsheets and scripts.
enum class PatternFormat
{
    Eep,
    Bin,
    Csv,
};

// The format a file name's extension stands for, in any case; none for any other name.
std::optional<PatternFormat> patternFormatForName(const QString& fileName);

// The format of a file that has no extension (the editor saves a name as it was typed), told by
// its content: ".eep" text begins with ":", ".bin" is exactly 256 bytes, anything else is taken
// for ".csv". A 256-byte file whose first byte happens to be ":" is ".eep" only when it reads as
// one: a ".bin" pattern may begin with that byte too.
PatternFormat patternFormatForContent(const QByteArray& bytes);

// The format the editor reads and writes a file in: by its extension, and ".eep" for any other
// name (its own files may have none, since a name is saved as it was typed).
PatternFormat editorFormatForName(const QString& fileName);
// "eep", "bin" or "csv".
QString patternFormatSuffix(PatternFormat format);

// What Save As writes for a name typed with a file type chosen: a name whose extension names a
// format is saved in that format as it was typed; any other is saved in the chosen format, as
// typed for ".eep" (the editor's own files need no extension), with ".bin" or ".csv" added for
// those, so that the file opens again as what it holds.
struct SaveTarget
{
    QString fileName;
    PatternFormat format = PatternFormat::Eep;
};
SaveTarget saveTargetFor(const QString& typedName, PatternFormat chosen);

// The first line of a ".csv" pattern.
inline constexpr char csvHeader[] =
    "LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,LED4 mode,LED4 time";

QByteArray encodePattern(const PatternBytes& pattern, PatternFormat format);

// Why bytes are no pattern of their format, as a kind, for the editor to put in its words.
enum class PatternDecodeProblem
{
    None,
    // ".bin": not exactly 256 bytes.
    BinSize,
    // ".eep" read strictly: a line that is no record, a record past the table, a character that
    // is no upper-case hex digit, no record for the pattern's slots, unreadable text.
    EepNotARecord,
    EepPastTable,
    EepBadDigit,
    EepNoPatternSlots,
    EepUnreadable,
    // ".csv": at `line` and `column`.
    CsvEmpty,
    CsvHeader,
    CsvTooShort,
    CsvTooManyNumbers,
    CsvNumberMissing,
    CsvNotANumber,
    CsvModeOutOfRange,
    CsvTimeOutOfRange,
    CsvTooManyLines,
};

struct PatternDecodeResult
{
    bool ok = false;
    PatternBytes pattern{};
    // Why the bytes are no pattern of that format, as a kind, with the line and column (from 1)
    // where one is known.
    PatternDecodeProblem problem = PatternDecodeProblem::None;
    int line = 0;
    int column = 0;
    // BinSize: how many bytes there are.
    qsizetype byteCount = 0;
    // ".csv": the field found at the line and column, as it stands in the file (blanks around
    // it taken off); none where the line has no field there (CsvHeader, CsvNumberMissing). An
    // empty field is a field: CsvNumberMissing with an empty `field` is a number left empty.
    std::optional<QByteArray> field;
    // ".eep" that was read: what was wrong in its records all the same (EepDamage); the
    // pattern is what the editor's Open would show.
    EepDamage eepDamage;
};

// ".bin" and ".csv" are read strictly: anything but exactly what the format allows is refused.
// A ".csv" may end its lines with LF or CR LF, may lack the last line end, may begin with a
// UTF-8 byte order mark, and may have spaces or tabs around its numbers.
// A ".eep" is read as the editor reads it, onto a cleared table (slots it does not name stay mode
// 0, time 1), except that what the editor only notes is refused here: a line that is no record,
// a record beyond the table, a character that is no upper-case hex digit, and a file that names
// none of the pattern's slots (which would pass for the cleared pattern). Damaged records the
// editor takes with a warning (a wrong checksum, a slot named twice, slots named by none) are
// read and told in `eepDamage`: whether to take such a pattern is the caller's choice.
PatternDecodeResult decodePattern(const QByteArray& bytes, PatternFormat format);

struct PatternFileRead
{
    PatternBytes pattern{};
    // The format the file was read as.
    PatternFormat format = PatternFormat::Eep;
    // The file could not be read: why.
    FileReadResult file;
    // What decodePattern made of the bytes: the pattern, or why they hold none.
    PatternDecodeResult content;

    bool ok() const { return file.ok() && content.ok; }
    // Read, but from a ".eep" with damaged records (content.eepDamage says what).
    bool damaged() const { return ok() && content.eepDamage.any(); }
};

PatternFileRead readPatternFile(const QString& name, PatternFormat format);
// A file without an extension: its format is told by its content (patternFormatForContent).
PatternFileRead readPatternFileByContent(const QString& name);

// Never half-written: the same safe save as the editor's.
FileSaveResult savePatternFile(const QString& name, PatternFormat format,
                               const PatternBytes& pattern);

} // namespace mirelo
