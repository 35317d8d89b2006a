#pragma once

#include "common/pattern.h"
#include "files/fileaccess.h"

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

// The first line of a ".csv" pattern.
inline constexpr char csvHeader[] =
    "LED1 mode,LED1 time,LED2 mode,LED2 time,LED3 mode,LED3 time,LED4 mode,LED4 time";

QByteArray encodePattern(const PatternBytes& pattern, PatternFormat format);

struct PatternDecodeResult
{
    bool ok = false;
    PatternBytes pattern{};
    // Why the bytes are no pattern of that format, in plain English; for ".csv" it names the
    // line and column.
    QString reason;
};

// ".bin" and ".csv" are read strictly: anything but exactly what the format allows is refused.
// A ".csv" may end its lines with LF or CR LF, may lack the last line end, may begin with a
// UTF-8 byte order mark, and may have spaces or tabs around its numbers.
// A ".eep" is read as the editor reads it, onto a cleared table (slots it does not name stay mode
// 0, time 1), except that what the editor only notes is refused here: a line that is no record,
// a record beyond the table, a character that is no upper-case hex digit, and a file that names
// none of the pattern's slots (which would pass for the cleared pattern).
PatternDecodeResult decodePattern(const QByteArray& bytes, PatternFormat format);

struct PatternFileRead
{
    PatternBytes pattern{};
    // The format the file was read as.
    PatternFormat format = PatternFormat::Eep;
    // The file could not be read: why.
    FileReadResult file;
    // The file was read but holds no pattern of its format: why, as decodePattern says.
    QString contentError;

    bool ok() const { return file.ok() && contentError.isEmpty(); }
};

PatternFileRead readPatternFile(const QString& name, PatternFormat format);
// A file without an extension: its format is told by its content (patternFormatForContent).
PatternFileRead readPatternFileByContent(const QString& name);

// Never half-written: the same safe save as the editor's.
FileSaveResult savePatternFile(const QString& name, PatternFormat format,
                               const PatternBytes& pattern);

} // namespace mirelo
