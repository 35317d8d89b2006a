#include "patternformats.h"

#include "eepcodec.h"

#include <QBuffer>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace mirelo {

namespace {

// A mode and a time for each of the four LEDs. The messages also quote this as the header's field
// count, so it has to agree with csvHeader.
constexpr int csvColumns = 8;

PatternDecodeResult refusal(PatternDecodeProblem problem, int line = 0, int column = 0,
                            std::optional<QByteArray> field = std::nullopt)
{
    PatternDecodeResult result;
    result.problem = problem;
    result.line = line;
    result.column = column;
    result.field = std::move(field);
    return result;
}

QByteArray binText(const PatternBytes& pattern)
{
    return QByteArray(reinterpret_cast<const char*>(pattern.data()),
                      static_cast<qsizetype>(pattern.size()));
}

QByteArray eepText(const PatternBytes& pattern)
{
    return eepFileText(pattern);
}

QByteArray csvText(const PatternBytes& pattern)
{
    // Writes the header, then one line per step, each closed by a line feed, the last one too.
    // CsvReader drops that final line feed, so the text reads back without an extra line.
    QByteArray text(csvHeader);
    text += '\n';
    for (int step = 0; step < patternStepCount; ++step) {
        for (int led = 0; led < 4; ++led) {
            const quint8 b = pattern[static_cast<std::size_t>(patternIndex(step, led))];
            if (led > 0) {
                text += ',';
            }
            text += QByteArray::number(patternMode(b)) + ',' + QByteArray::number(patternTime(b));
        }
        text += '\n';
    }
    return text;
}

PatternDecodeResult decodeBin(const QByteArray& bytes)
{
    if (bytes.size() != patternByteCount) {
        PatternDecodeResult result = refusal(PatternDecodeProblem::BinSize);
        result.byteCount = bytes.size();
        return result;
    }
    PatternDecodeResult result;
    result.ok = true;
    std::copy(bytes.begin(), bytes.end(), result.pattern.begin());
    return result;
}

// Slots that no record names keep the value the caller put into the pattern; decodeEep relies on
// this for its second pass.
EepLoadResult readEepOnto(const QByteArray& bytes, PatternBytes& pattern)
{
    // QBuffer wants a non-const array to work on, and this copy has to live until the reader
    // returns.
    QByteArray text = bytes;
    QBuffer in(&text);
    in.open(QIODevice::ReadOnly);
    return readEepDevice(in, pattern);
}

PatternDecodeResult decodeEep(const QByteArray& bytes)
{
    // On a cleared pattern, as the editor's Open reads a file.
    PatternBytes pattern = filledPattern(clearedPatternByte);
    const EepLoadResult loaded = readEepOnto(bytes, pattern);
    switch (loaded.outcome) {
    case EepLoadOutcome::Loaded:
        break;
    case EepLoadOutcome::StoppedAtBadLine:
        return refusal(PatternDecodeProblem::EepNotARecord, loaded.lineNumber);
    case EepLoadOutcome::Failed:
        return refusal(PatternDecodeProblem::EepPastTable);
    case EepLoadOutcome::Refused:
        // Only a file name is ever refused, never bytes already in memory.
        return refusal(PatternDecodeProblem::EepUnreadable);
    }
    if (loaded.badDigit) {
        return refusal(PatternDecodeProblem::EepBadDigit);
    }
    // A file that names none of the pattern's slots (an empty one, or the end record alone)
    // would pass for the cleared pattern.
    if (loaded.damage.unnamedSlots == patternByteCount) {
        return refusal(PatternDecodeProblem::EepNoPatternSlots);
    }
    PatternDecodeResult result;
    result.ok = true;
    result.pattern = pattern;
    result.eepDamage = loaded.damage;
    return result;
}

// Narrows the view without copying; a field of blanks alone becomes empty, which number() reports
// as a missing number.
QByteArrayView trimmedField(QByteArrayView field)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!field.isEmpty() && isBlank(field.front())) {
        field = field.sliced(1);
    }
    while (!field.isEmpty() && isBlank(field.back())) {
        field.chop(1);
    }
    return field;
}

// Returns at least one field, even for an empty line. An empty field is kept, so "1,,2" gives
// three, and a comma at the end of a line adds an empty last one: eight numbers and a trailing
// comma count as nine fields.
QList<QByteArrayView> splitFields(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    for (;;) {
        const qsizetype comma = line.indexOf(',');
        if (comma < 0) {
            fields.append(trimmedField(line));
            return fields;
        }
        fields.append(trimmedField(line.first(comma)));
        line = line.sliced(comma + 1);
    }
}

class CsvReader
{
public:
    explicit CsvReader(const QByteArray& bytes)
    {
        QByteArrayView text(bytes);
        // Skips a UTF-8 byte order mark, which would otherwise become part of the first header
        // field and make it mismatch.
        if (text.startsWith("\xEF\xBB\xBF")) {
            text = text.sliced(3);
        }
        // A final line end ends the last line; it does not begin another one.
        if (text.endsWith('\n')) {
            text.chop(1);
        }
        // Without this return, the loop would store one empty line, and read() would blame the
        // header instead of reporting an empty file.
        if (text.isEmpty()) {
            return;
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = text.indexOf('\n', start);
            QByteArrayView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
            // Accepts CRLF line ends as well as plain LF.
            if (line.endsWith('\r')) {
                line.chop(1);
            }
            m_lines.append(line);
            if (end < 0) {
                break;
            }
            start = end + 1;
        }
    }

    PatternDecodeResult read()
    {
        if (m_lines.isEmpty()) {
            return refusal(PatternDecodeProblem::CsvEmpty, 1, 1);
        }
        if (auto failure = checkHeader()) {
            return *failure;
        }
        PatternDecodeResult result;
        for (int step = 0; step < patternStepCount; ++step) {
            const int lineNumber = step + 2;
            if (lineNumber > m_lines.size()) {
                return refusal(PatternDecodeProblem::CsvTooShort, lineNumber, 1);
            }
            const QList<QByteArrayView> fields = fieldsOf(lineNumber);
            if (fields.size() > csvColumns) {
                return refusal(PatternDecodeProblem::CsvTooManyNumbers, lineNumber,
                               csvColumns + 1);
            }
            int mode = 0;
            for (int column = 1; column <= csvColumns; ++column) {
                if (column > fields.size()) {
                    return refusal(PatternDecodeProblem::CsvNumberMissing, lineNumber, column);
                }
                const bool isMode = column % 2 == 1;
                const QByteArrayView field = fields[column - 1];
                const PatternDecodeProblem problem =
                    numberProblem(field, isMode ? 0 : 1, isMode ? 7 : 32,
                                  isMode ? PatternDecodeProblem::CsvModeOutOfRange
                                         : PatternDecodeProblem::CsvTimeOutOfRange);
                if (problem != PatternDecodeProblem::None) {
                    return refusal(problem, lineNumber, column, field.toByteArray());
                }
                const int value = field.toInt();
                if (isMode) {
                    mode = value;
                } else {
                    result.pattern[static_cast<std::size_t>(patternIndex(step, column / 2 - 1))] =
                        patternByte(mode, value);
                }
            }
        }
        if (m_lines.size() > patternStepCount + 1) {
            return refusal(PatternDecodeProblem::CsvTooManyLines, patternStepCount + 2, 1);
        }
        result.ok = true;
        return result;
    }

private:
    std::optional<PatternDecodeResult> checkHeader()
    {
        const QList<QByteArrayView> want = splitFields(csvHeader);
        const QList<QByteArrayView> got = fieldsOf(1);
        for (int column = 1; column <= std::max(got.size(), want.size()); ++column) {
            const bool matches =
                column <= got.size() && column <= want.size() &&
                got[column - 1].compare(want[column - 1], Qt::CaseInsensitive) == 0;
            if (!matches) {
                return refusal(PatternDecodeProblem::CsvHeader, 1, column,
                               column <= got.size()
                                   ? std::optional<QByteArray>(got[column - 1].toByteArray())
                                   : std::nullopt);
            }
        }
        return std::nullopt;
    }

    QList<QByteArrayView> fieldsOf(int lineNumber) const
    {
        return splitFields(m_lines[lineNumber - 1]);
    }

    // None when the field is a whole number from `lowest` to `highest`; else why not.
    static PatternDecodeProblem numberProblem(QByteArrayView field, int lowest, int highest,
                                              PatternDecodeProblem outOfRange)
    {
        if (field.isEmpty()) {
            return PatternDecodeProblem::CsvNumberMissing;
        }
        int value = 0;
        for (const char c : field) {
            if (c < '0' || c > '9') {
                return PatternDecodeProblem::CsvNotANumber;
            }
            // Capped, so that any run of digits stays out of range instead of overflowing.
            value = std::min(value * 10 + (c - '0'), 1000);
        }
        return value < lowest || value > highest ? outOfRange : PatternDecodeProblem::None;
    }

    // Views into the array given to the constructor, not copies, so that array has to outlive the
    // reader.
    QList<QByteArrayView> m_lines;
};

} // namespace

// Only what follows the last dot counts, in either case: "a.csv.BIN" is Bin.
std::optional<PatternFormat> patternFormatForName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("eep")) {
        return PatternFormat::Eep;
    }
    if (suffix == QLatin1String("bin")) {
        return PatternFormat::Bin;
    }
    if (suffix == QLatin1String("csv")) {
        return PatternFormat::Csv;
    }
    return std::nullopt;
}

PatternFormat editorFormatForName(const QString& fileName)
{
    return patternFormatForName(fileName).value_or(PatternFormat::Eep);
}

QString patternFormatSuffix(PatternFormat format)
{
    switch (format) {
    case PatternFormat::Eep:
        return QStringLiteral("eep");
    case PatternFormat::Bin:
        return QStringLiteral("bin");
    case PatternFormat::Csv:
        break;
    }
    return QStringLiteral("csv");
}

// A known suffix in the typed name wins over the chosen format: "x.bin" stays Bin with Csv chosen.
// Otherwise the chosen suffix is appended, so "x.txt" with Bin becomes "x.txt.bin". Eep leaves the
// name as typed, and editorFormatForName takes such a name for Eep again.
SaveTarget saveTargetFor(const QString& typedName, PatternFormat chosen)
{
    if (const std::optional<PatternFormat> named = patternFormatForName(typedName)) {
        return {typedName, *named};
    }
    if (chosen == PatternFormat::Eep) {
        return {typedName, chosen};
    }
    return {typedName + u'.' + patternFormatSuffix(chosen), chosen};
}

QByteArray encodePattern(const PatternBytes& pattern, PatternFormat format)
{
    switch (format) {
    case PatternFormat::Eep:
        return eepText(pattern);
    case PatternFormat::Bin:
        return binText(pattern);
    case PatternFormat::Csv:
        break;
    }
    return csvText(pattern);
}

PatternDecodeResult decodePattern(const QByteArray& bytes, PatternFormat format)
{
    switch (format) {
    case PatternFormat::Eep:
        return decodeEep(bytes);
    case PatternFormat::Bin:
        return decodeBin(bytes);
    case PatternFormat::Csv:
        break;
    }
    // The reader's views point into `bytes`, which lives until read() has returned.
    return CsvReader(bytes).read();
}

// A guess only; the decoder chosen by it still checks everything.
PatternFormat patternFormatForContent(const QByteArray& bytes)
{
    const bool eepStart = bytes.startsWith(':');
    if (bytes.size() == patternByteCount) {
        // Raw bytes may happen to begin with the value of ':', so at this size the text must also
        // decode to count as Eep. A complete CSV is far longer than this, with at least 15
        // characters on each step line.
        return eepStart && decodeEep(bytes).ok ? PatternFormat::Eep : PatternFormat::Bin;
    }
    // An empty file ends up here as Csv, whose reader then says that it is empty.
    return eepStart ? PatternFormat::Eep : PatternFormat::Csv;
}

namespace {

PatternFileRead readPatternFileAs(const QString& name, std::optional<PatternFormat> format)
{
    PatternFileRead read;
    read.file = readWholeFile(name);
    if (format) {
        read.format = *format;
    }
    if (!read.file.ok()) {
        return read;
    }
    if (!format) {
        read.format = patternFormatForContent(read.file.bytes);
    }
    read.content = decodePattern(read.file.bytes, read.format);
    if (read.content.ok) {
        read.pattern = read.content.pattern;
    }
    return read;
}

} // namespace

PatternFileRead readPatternFile(const QString& name, PatternFormat format)
{
    return readPatternFileAs(name, format);
}

PatternFileRead readPatternFileByContent(const QString& name)
{
    return readPatternFileAs(name, std::nullopt);
}

FileSaveResult savePatternFile(const QString& name, PatternFormat format,
                               const PatternBytes& pattern)
{
    // The format is used as given, whatever suffix the name has. Encoding finishes in memory
    // before saveWholeFile touches the disk.
    return saveWholeFile(name, encodePattern(pattern, format));
}

} // namespace mirelo
