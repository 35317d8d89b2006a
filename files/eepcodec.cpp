#include "eepcodec.h"

#include "fileaccess.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <bitset>
#include <optional>

namespace mirelo {

namespace {

constexpr char16_t upperHexDigits[] = u"0123456789ABCDEF";

// Characters by 1-based position; a position outside the text is the empty text, so a short
// record decodes its missing digits as bad ones instead of reading past its end.
QStringView charAt(QStringView text, qsizetype position)
{
    if (position < 1 || position > text.size()) {
        return {};
    }
    return text.sliced(position - 1, 1);
}

// The last `digits` hex digits of value, upper case, with leading zeros.
void appendHex(QString& text, int value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        text += QChar(upperHexDigits[(value >> shift) & 0xF]);
    }
}

int byteAt(QStringView line, qsizetype position, bool& badDigit)
{
    return hexQuadValue(u"0", u"0", charAt(line, position), charAt(line, position + 1), badDigit);
}

// A record's count is two hex digits, so no data byte ever comes from beyond this position:
// the rest of a longer line can be dropped unread, which bounds the memory a line takes.
constexpr int largestCount = 0xFF;
constexpr qsizetype lastUsedPosition = 13 + 4 * ((2 * largestCount - 1) / 4);

enum class LineVerdict
{
    GoOn,
    BadLine,
    PastTable,
};

// Takes the records of one file, one line at a time, into the pattern, and keeps what it sees
// wrong on the way.
class RecordReader
{
public:
    explicit RecordReader(PatternBytes& pattern)
        : m_pattern(pattern)
    {}

    LineVerdict take(const QByteArray& bytes, int lineNumber);

    bool badDigit() const { return m_badDigit; }
    int failedAddress() const { return m_failedAddress; }
    // The damage seen so far; with `wholeFile`, the pattern's slots no record named as well.
    EepDamage damage(bool wholeFile) const;

private:
    void checkChecksum(QStringView line, int count, int lineNumber);
    // Stores a byte that a record names for `slot`: the pattern's slots keep it, the others
    // drop it.
    void store(int slot, int value);

    PatternBytes& m_pattern;
    bool m_badDigit = false;
    int m_failedAddress = 0;
    std::bitset<eepSlotLimit> m_named;
    bool m_recordRepeats = false;
    EepDamage m_damage;
};

void RecordReader::store(int slot, int value)
{
    m_recordRepeats = m_recordRepeats || m_named.test(static_cast<std::size_t>(slot));
    m_named.set(static_cast<std::size_t>(slot));
    if (slot < patternByteCount) {
        m_pattern[static_cast<std::size_t>(slot)] = static_cast<quint8>(value);
    }
}

void RecordReader::checkChecksum(QStringView line, int count, int lineNumber)
{
    // Count, address, type and data, then the checksum: their sum is 0 modulo 256. Decoded on
    // the side, so that a checksum that is missing or no hex digits tells only here and leaves
    // the reader's own bad-digit finding as it was.
    bool checksumBadDigit = false;
    int sum = 0;
    for (qsizetype position = 2; position <= 10 + 2 * count; position += 2) {
        sum += byteAt(line, position, checksumBadDigit);
    }
    if (sum % 256 == 0 && !checksumBadDigit) {
        return;
    }
    if (m_damage.badChecksums++ == 0) {
        m_damage.firstBadChecksumLine = lineNumber;
    }
}

LineVerdict RecordReader::take(const QByteArray& bytes, int lineNumber)
{
    // One character per byte: binary bytes and NULs are just characters that are no hex digit.
    const QString line = QString::fromLatin1(bytes);
    if (charAt(line, 1) != u":") {
        return LineVerdict::BadLine;
    }
    bool& badDigit = m_badDigit;
    const int count = byteAt(line, 2, badDigit);
    const int address =
        hexQuadValue(charAt(line, 4), charAt(line, 5), charAt(line, 6), charAt(line, 7), badDigit);
    const int type = byteAt(line, 8, badDigit);
    checkChecksum(line, count, lineNumber);
    if (type != 0) {
        return LineVerdict::GoOn;
    }
    m_recordRepeats = false;
    // Counted once the record is taken, as far as it goes.
    auto countRepeat = [&] {
        if (m_recordRepeats && m_damage.repeatedRecords++ == 0) {
            m_damage.firstRepeatedLine = lineNumber;
            m_damage.firstRepeatedAddress = address;
        }
    };
    for (int j = 0; 4 * j <= 2 * count - 1; ++j) {
        // The pair stands swapped in the line: its second byte belongs to the lower slot.
        // Each byte is decoded before its slot is checked, so a bad digit in the byte that does
        // not fit still counts.
        const int pairSlot = address + 2 * j;
        const int lowerSlotByte = byteAt(line, 12 + 4 * j, badDigit);
        if (pairSlot >= eepSlotLimit) {
            m_failedAddress = address;
            countRepeat();
            return LineVerdict::PastTable;
        }
        store(pairSlot, lowerSlotByte);
        const int upperSlotByte = byteAt(line, 10 + 4 * j, badDigit);
        if (pairSlot + 1 >= eepSlotLimit) {
            m_failedAddress = address;
            countRepeat();
            return LineVerdict::PastTable;
        }
        store(pairSlot + 1, upperSlotByte);
    }
    countRepeat();
    return LineVerdict::GoOn;
}

EepDamage RecordReader::damage(bool wholeFile) const
{
    EepDamage damage = m_damage;
    if (!wholeFile) {
        return damage;
    }
    for (int slot = patternByteCount - 1; slot >= 0; --slot) {
        if (!m_named.test(static_cast<std::size_t>(slot))) {
            ++damage.unnamedSlots;
            damage.firstUnnamedSlot = slot;
        }
    }
    return damage;
}

EepLoadResult loadFailure(EepLoadProblem problem, QString systemError = {})
{
    EepLoadResult result;
    result.outcome = EepLoadOutcome::Failed;
    result.problem = problem;
    result.systemError = std::move(systemError);
    return result;
}

EepSaveResult saveFailure(const QString& name, const FileSaveResult& saved)
{
    EepSaveResult result;
    result.fileName = name;
    result.problem = saved.problem;
    result.oldFileKept = saved.oldFileKept;
    result.systemError = saved.systemError;
    return result;
}

} // namespace

int hexDigitValue(QStringView c, bool& badDigit)
{
    if (c.size() == 1) {
        const char16_t u = c.front().unicode();
        if (u >= u'0' && u <= u'9') {
            return u - u'0';
        }
        if (u >= u'A' && u <= u'F') {
            return u - u'A' + 10;
        }
    }
    badDigit = true;
    return 0;
}

int hexQuadValue(QStringView d1, QStringView d2, QStringView d3, QStringView d4, bool& badDigit)
{
    return hexDigitValue(d1, badDigit) * 4096 + hexDigitValue(d2, badDigit) * 256 +
           hexDigitValue(d3, badDigit) * 16 + hexDigitValue(d4, badDigit);
}

void appendChecksum(QString& line, bool& badDigit)
{
    int sum = 0;
    for (qsizetype i = 2; i <= line.size(); i += 2) {
        sum += byteAt(line, i, badDigit);
    }
    appendHex(line, (256 - sum % 256) % 256, 2);
}

QByteArray eepFileText(const PatternBytes& pattern)
{
    // The checksum of a line built here never reads past its end: no digit is bad.
    bool unusedBadDigit = false;
    // Word w is slots 2w and 2w + 1, written the other way round; a record holds eight words,
    // sixteen bytes, and its address is the slot of its first.
    constexpr int patternWords = patternByteCount / 2;
    constexpr int wordsPerRecord = 8;
    QByteArray text;
    text.reserve(800);
    QString line;
    for (int w = 0; w < patternWords; ++w) {
        if (w % wordsPerRecord == 0) {
            line = QStringLiteral(":10");
            appendHex(line, 2 * w, 4);
            line += QStringLiteral("00");
        }
        appendHex(line, pattern[static_cast<std::size_t>(2 * w + 1)], 2);
        appendHex(line, pattern[static_cast<std::size_t>(2 * w)], 2);
        if (w % wordsPerRecord == wordsPerRecord - 1) {
            appendChecksum(line, unusedBadDigit);
            text += line.toLatin1();
            text += "\r\n";
        }
    }
    text += ":00000001FF\r\n";
    return text;
}

EepSaveResult refusedSave(const QString& name, const FileLook& look)
{
    EepSaveResult result;
    result.refused = true;
    result.look = look;
    result.fileName = name;
    return result;
}

EepLoadResult refusedLoad(const ReadOpening& opening)
{
    EepLoadResult result;
    result.outcome = EepLoadOutcome::Refused;
    result.problem = opening.refusal == ReadRefusal::TooLarge ? EepLoadProblem::TooLarge
                                                              : EepLoadProblem::NotAFile;
    result.look = opening.look;
    return result;
}

EepSaveResult saveEepFile(const QString& name, const PatternBytes& pattern)
{
    return saveFileReported(name, eepFileText(pattern));
}

EepSaveResult saveFileReported(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty()) {
        return saveFailure(name, FileSaveResult{SaveProblem::NoName, {}, false});
    }
    // What stands under the name is told by what it is.
    if (const FileLook look = lookAtFile(name); refusesReplacing(look)) {
        return refusedSave(name, look);
    }
    const FileSaveResult saved = saveWholeFile(name, bytes);
    if (!saved.ok()) {
        return saveFailure(name, saved);
    }
    EepSaveResult result;
    result.saved = true;
    result.fileName = name;
    return result;
}

EepLoadResult readEepDevice(QIODevice& in, PatternBytes& pattern)
{
    // Lines end with CR LF, a lone CR or a lone LF; the last line may lack its end. Reading in
    // chunks with the line kept only as far as a record can use it keeps a file of any size or
    // line length to a small, fixed amount of memory.
    QByteArray line;
    line.reserve(lastUsedPosition);
    bool inLine = false;
    bool afterCr = false;
    RecordReader reader(pattern);
    int lineNumber = 0;

    auto finishLine = [&]() -> std::optional<EepLoadResult> {
        ++lineNumber;
        const LineVerdict verdict = reader.take(line, lineNumber);
        line.clear();
        inLine = false;
        switch (verdict) {
        case LineVerdict::GoOn:
            return std::nullopt;
        case LineVerdict::BadLine: {
            EepLoadResult stopped;
            stopped.outcome = EepLoadOutcome::StoppedAtBadLine;
            stopped.badDigit = reader.badDigit();
            stopped.lineNumber = lineNumber;
            stopped.damage = reader.damage(false);
            return stopped;
        }
        case LineVerdict::PastTable:
            break;
        }
        EepLoadResult failure = loadFailure(EepLoadProblem::PastTable);
        failure.failedAddress = reader.failedAddress();
        failure.badDigit = reader.badDigit();
        failure.lineNumber = lineNumber;
        failure.damage = reader.damage(false);
        return failure;
    };

    char chunk[16384];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            EepLoadResult failure = loadFailure(EepLoadProblem::ReadFailed, in.errorString());
            failure.badDigit = reader.badDigit();
            failure.damage = reader.damage(false);
            return failure;
        }
        if (got == 0) {
            break;
        }
        for (qint64 k = 0; k < got; ++k) {
            const char b = chunk[k];
            if (afterCr) {
                afterCr = false;
                if (b == '\n') {
                    continue;
                }
            }
            if (b == '\r' || b == '\n') {
                afterCr = b == '\r';
                if (auto stop = finishLine()) {
                    return *stop;
                }
                continue;
            }
            inLine = true;
            if (line.size() < lastUsedPosition) {
                line.append(b);
            }
        }
    }
    if (inLine) {
        if (auto stop = finishLine()) {
            return *stop;
        }
    }
    EepLoadResult loaded;
    loaded.badDigit = reader.badDigit();
    loaded.damage = reader.damage(true);
    return loaded;
}

EepLoadResult loadEepFile(const QString& name, PatternBytes& pattern)
{
    if (name.isEmpty()) {
        return {};
    }
    QByteArray bytes;
    {
        QFile file;
        const ReadOpening opening = openForReading(name, file);
        switch (opening.outcome) {
        case ReadOpening::Outcome::Opened:
            break;
        case ReadOpening::Outcome::NotOpened:
            return loadFailure(EepLoadProblem::CannotOpen, opening.systemError);
        case ReadOpening::Outcome::Refused:
            return refusedLoad(opening);
        }
        // One byte more than the bound tells a file that grew past it after it was looked at;
        // a file that reports no size (as many under /proc do) is bounded the same way.
        bytes = file.read(largestReadableFileSize + 1);
        if (file.error() != QFileDevice::NoError) {
            return loadFailure(EepLoadProblem::ReadFailed, file.errorString());
        }
        if (bytes.size() > largestReadableFileSize) {
            EepLoadResult grown;
            grown.outcome = EepLoadOutcome::Refused;
            grown.problem = EepLoadProblem::TooLarge;
            grown.look.exists = grown.look.regular = true;
            grown.look.size = -1;
            return grown;
        }
        // The file closes here, before the caller sees the outcome.
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readEepDevice(buffer, pattern);
}

} // namespace mirelo
