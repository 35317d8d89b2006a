#include "patternformats.h"

#include "eepcodec.h"

#include <QBuffer>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace mirelo {

namespace {

constexpr int csvColumns = 8;

PatternDecodeResult refusal(PatternDecodeProblem problem, QString reason, int line = 0,
                            int column = 0)
{
    PatternDecodeResult result;
    result.problem = problem;
    result.reason = std::move(reason);
    result.line = line;
    result.column = column;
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
        return refusal(PatternDecodeProblem::BinSize,
                       QStringLiteral("the file holds %1 bytes; a .bin pattern is exactly %2 bytes")
                           .arg(bytes.size())
                           .arg(patternByteCount));
    }
    PatternDecodeResult result;
    result.ok = true;
    std::copy(bytes.begin(), bytes.end(), result.pattern.begin());
    return result;
}

EepLoadResult readEepOnto(const QByteArray& bytes, PatternBytes& pattern)
{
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
        return refusal(
            PatternDecodeProblem::EepNotARecord,
            QStringLiteral("a line does not begin with \":\"; it is no Intel-HEX record"),
            loaded.lineNumber);
    case EepLoadOutcome::Failed:
        return refusal(PatternDecodeProblem::EepPastTable,
                       QStringLiteral("a record names slots beyond the end of the table (0000 to "
                                      "%1)")
                           .arg(QStringLiteral("%1")
                                    .arg(eepSlotLimit - 1, 4, 16, QLatin1Char('0'))
                                    .toUpper()));
    case EepLoadOutcome::Refused:
        // Only a file name is ever refused, never bytes already in memory.
        return refusal(PatternDecodeProblem::EepUnreadable,
                       QStringLiteral("the .eep text could not be read"));
    }
    if (loaded.badDigit) {
        return refusal(PatternDecodeProblem::EepBadDigit,
                       QStringLiteral("a record holds a character that is no upper-case hex digit "
                                      "(0-9, A-F)"));
    }
    // A file that names none of the pattern's slots (an empty one, or the end record alone)
    // would pass for the cleared pattern; read onto a table of other values, it leaves all of
    // them as they were.
    PatternBytes other{};
    readEepOnto(bytes, other);
    bool named = false;
    for (int i = 0; i < patternByteCount && !named; ++i) {
        named = other[std::size_t(i)] == pattern[std::size_t(i)];
    }
    if (!named) {
        return refusal(PatternDecodeProblem::EepNoPatternSlots,
                       QStringLiteral("no data record for the pattern's slots (0000 to 00FF)"));
    }
    PatternDecodeResult result;
    result.ok = true;
    result.pattern = pattern;
    return result;
}

QString csvColumnName(int column)
{
    return QStringLiteral("LED%1 %2")
        .arg((column - 1) / 2 + 1)
        .arg(column % 2 == 1 ? QStringLiteral("mode") : QStringLiteral("time"));
}

// A field as it may be quoted in a message: printable ASCII only, so that nothing from the file
// can steer a terminal, and short.
QString quotedField(QByteArrayView field)
{
    constexpr qsizetype longest = 20;
    QString text;
    for (qsizetype i = 0; i < std::min(field.size(), longest); ++i) {
        const char c = field[i];
        text += (c >= 0x20 && c <= 0x7E) ? QChar::fromLatin1(c) : QChar(u'?');
    }
    if (field.size() > longest) {
        text += QStringLiteral("...");
    }
    return u'"' + text + u'"';
}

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
        if (text.startsWith("\xEF\xBB\xBF")) {
            text = text.sliced(3);
        }
        // A final line end ends the last line; it does not begin another one.
        if (text.endsWith('\n')) {
            text.chop(1);
        }
        if (text.isEmpty()) {
            return;
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = text.indexOf('\n', start);
            QByteArrayView line = text.sliced(start, (end < 0 ? text.size() : end) - start);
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
            return failAt(PatternDecodeProblem::CsvEmpty, 1, 1,
                          QStringLiteral("the file is empty; the header line is missing"));
        }
        if (auto failure = checkHeader()) {
            return *failure;
        }
        PatternDecodeResult result;
        for (int step = 0; step < patternStepCount; ++step) {
            const int lineNumber = step + 2;
            if (lineNumber > m_lines.size()) {
                return failAt(PatternDecodeProblem::CsvTooShort, lineNumber, 1,
                              QStringLiteral("the file ends after step %1; a pattern has %2 steps")
                                  .arg(step)
                                  .arg(patternStepCount));
            }
            const QList<QByteArrayView> fields = fieldsOf(lineNumber);
            if (fields.size() > csvColumns) {
                return failAt(PatternDecodeProblem::CsvTooManyNumbers, lineNumber, csvColumns + 1,
                              QStringLiteral("more than %1 numbers on the line").arg(csvColumns));
            }
            int mode = 0;
            for (int column = 1; column <= csvColumns; ++column) {
                if (column > fields.size()) {
                    return failInColumn(
                        PatternDecodeProblem::CsvNumberMissing, lineNumber, column,
                        QStringLiteral("missing; a step line has %1 numbers").arg(csvColumns));
                }
                const bool isMode = column % 2 == 1;
                QString problem;
                PatternDecodeProblem kind = PatternDecodeProblem::None;
                const std::optional<int> value =
                    number(fields[column - 1], isMode ? 0 : 1, isMode ? 7 : 32,
                           isMode ? QStringLiteral("a mode is 0 to 7")
                                  : QStringLiteral("a time is 1 to 32"),
                           isMode ? PatternDecodeProblem::CsvModeOutOfRange
                                  : PatternDecodeProblem::CsvTimeOutOfRange,
                           problem, kind);
                if (!value) {
                    return failInColumn(kind, lineNumber, column, problem);
                }
                if (isMode) {
                    mode = *value;
                } else {
                    result.pattern[static_cast<std::size_t>(patternIndex(step, column / 2 - 1))] =
                        patternByte(mode, *value);
                }
            }
        }
        if (m_lines.size() > patternStepCount + 1) {
            return failAt(PatternDecodeProblem::CsvTooManyLines, patternStepCount + 2, 1,
                          QStringLiteral("more lines than the header and %1 steps").arg(patternStepCount));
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
                const QString found =
                    column <= got.size()
                        ? QStringLiteral("found %1").arg(quotedField(got[column - 1]))
                        : QStringLiteral("found nothing");
                const QString expected =
                    column <= want.size()
                        ? QStringLiteral("expected the header \"%1\"")
                              .arg(QString::fromLatin1(csvHeader))
                        : QStringLiteral("the header has %1 fields").arg(csvColumns);
                return failAt(PatternDecodeProblem::CsvHeader, 1, column,
                              QStringLiteral("%1, %2").arg(expected, found));
            }
        }
        return std::nullopt;
    }

    QList<QByteArrayView> fieldsOf(int lineNumber) const
    {
        return splitFields(m_lines[lineNumber - 1]);
    }

    // The field's number from `lowest` to `highest`; otherwise why not, in `problem`.
    static std::optional<int> number(QByteArrayView field, int lowest, int highest,
                                     const QString& range, PatternDecodeProblem outOfRange,
                                     QString& problem, PatternDecodeProblem& kind)
    {
        if (field.isEmpty()) {
            problem = QStringLiteral("empty; a number is expected");
            kind = PatternDecodeProblem::CsvNumberMissing;
            return std::nullopt;
        }
        int value = 0;
        for (const char c : field) {
            if (c < '0' || c > '9') {
                problem = QStringLiteral("%1 is not a whole number").arg(quotedField(field));
                kind = PatternDecodeProblem::CsvNotANumber;
                return std::nullopt;
            }
            // Capped, so that any run of digits stays out of range instead of overflowing.
            value = std::min(value * 10 + (c - '0'), 1000);
        }
        if (value < lowest || value > highest) {
            problem = QStringLiteral("%1 is out of range; %2").arg(quotedField(field), range);
            kind = outOfRange;
            return std::nullopt;
        }
        return value;
    }

    static PatternDecodeResult failAt(PatternDecodeProblem problem, int line, int column,
                                      const QString& what)
    {
        return refusal(problem,
                       QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what),
                       line, column);
    }

    static PatternDecodeResult failInColumn(PatternDecodeProblem problem, int line, int column,
                                            const QString& what)
    {
        return refusal(problem,
                       QStringLiteral("line %1, column %2 (%3): %4")
                           .arg(line)
                           .arg(column)
                           .arg(csvColumnName(column), what),
                       line, column);
    }

    QList<QByteArrayView> m_lines;
};

} // namespace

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
    return CsvReader(bytes).read();
}

PatternFormat patternFormatForContent(const QByteArray& bytes)
{
    const bool eepStart = bytes.startsWith(':');
    if (bytes.size() == patternByteCount) {
        return eepStart && decodeEep(bytes).ok ? PatternFormat::Eep : PatternFormat::Bin;
    }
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
    const PatternDecodeResult decoded = decodePattern(read.file.bytes, read.format);
    if (decoded.ok) {
        read.pattern = decoded.pattern;
    } else {
        read.contentError = decoded.reason;
        read.content = decoded;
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
    return saveWholeFile(name, encodePattern(pattern, format));
}

} // namespace mirelo
