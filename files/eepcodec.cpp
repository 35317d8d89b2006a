#include "files/eepcodec.h"

#include "common/statussink.h"
#include "files/fileaccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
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

QString hexText(int value, int digits)
{
    QString text;
    appendHex(text, value, digits);
    return text;
}

int byteAt(QStringView line, qsizetype position, qint16& failFlag)
{
    return hexQuadValue(u"0", u"0", charAt(line, position), charAt(line, position + 1), failFlag);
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

LineVerdict takeRecord(const QByteArray& bytes, PatternTableBytes& table, qint16& failFlag,
                       int& failedAddress)
{
    // One character per byte: binary bytes and NULs are just characters that are no hex digit.
    const QString line = QString::fromLatin1(bytes);
    if (charAt(line, 1) != u":") {
        return LineVerdict::BadLine;
    }
    const int count = byteAt(line, 2, failFlag);
    const int address =
        hexQuadValue(charAt(line, 4), charAt(line, 5), charAt(line, 6), charAt(line, 7), failFlag);
    const int type = byteAt(line, 8, failFlag);
    if (type != 0) {
        return LineVerdict::GoOn;
    }
    for (int j = 0; 4 * j <= 2 * count - 1; ++j) {
        // The pair stands swapped in the line: its second byte belongs to the lower slot.
        // Each byte is decoded before its slot is checked, so a bad digit in the byte that does
        // not fit still sets failFlag.
        const int pairSlot = address + 2 * j;
        const int lowerSlotByte = byteAt(line, 12 + 4 * j, failFlag);
        if (pairSlot >= patternTableSize) {
            failedAddress = address;
            return LineVerdict::PastTable;
        }
        table[static_cast<std::size_t>(pairSlot)] = static_cast<quint8>(lowerSlotByte);
        const int upperSlotByte = byteAt(line, 10 + 4 * j, failFlag);
        if (pairSlot + 1 >= patternTableSize) {
            failedAddress = address;
            return LineVerdict::PastTable;
        }
        table[static_cast<std::size_t>(pairSlot + 1)] = static_cast<quint8>(upperSlotByte);
    }
    return LineVerdict::GoOn;
}

EepLoadResult loadFailure(QString reason, QString systemError = {})
{
    return {EepLoadOutcome::Failed, std::move(reason), std::move(systemError)};
}

EepSaveResult saveFailure(const QString& name, bool oldFileKept, QString reason,
                          QString systemError = {})
{
    EepSaveResult result;
    result.fileName = name;
    result.oldFileKept = oldFileKept;
    result.reason = std::move(reason);
    result.systemError = std::move(systemError);
    return result;
}

// Why a save failed, in the user's words.
QString saveProblemReason(SaveProblem problem)
{
    switch (problem) {
    case SaveProblem::None:
        break;
    case SaveProblem::NoName:
        return QStringLiteral("保存するファイルの名前がありません。");
    case SaveProblem::IsFolder:
        return QStringLiteral("同じ名前のフォルダーがあります。");
    case SaveProblem::NotRegular:
        return QStringLiteral("同じ名前の、ファイルではないもの（デバイスなど）があります。");
    case SaveProblem::FolderMissing:
        return QStringLiteral("保存先のフォルダーが見つかりません。");
    case SaveProblem::FileReadOnly:
        return QStringLiteral("ファイルが書き込み禁止になっています。");
    case SaveProblem::FolderReadOnly:
        return QStringLiteral("保存先のフォルダーに書き込めません。");
    case SaveProblem::CannotCreate:
        break;
    case SaveProblem::DiskFull:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case SaveProblem::WriteFailed:
        return QStringLiteral("ファイルに書き込めません。");
    case SaveProblem::ReplaceFailed:
        return QStringLiteral("書き込んだ内容で元のファイルを置き換えられません。");
    }
    return QStringLiteral("ファイルを作成できません。");
}

} // namespace

int hexDigitValue(QStringView c, qint16& failFlag)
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
    failFlag = 1;
    return 0;
}

int hexQuadValue(QStringView d1, QStringView d2, QStringView d3, QStringView d4, qint16& failFlag)
{
    return hexDigitValue(d1, failFlag) * 4096 + hexDigitValue(d2, failFlag) * 256 +
           hexDigitValue(d3, failFlag) * 16 + hexDigitValue(d4, failFlag);
}

void appendChecksum(QString& line, qint16& failFlag)
{
    int sum = 0;
    for (qsizetype i = 2; i <= line.size(); i += 2) {
        sum += byteAt(line, i, failFlag);
    }
    appendHex(line, (256 - sum % 256) % 256, 2);
}

QByteArray eepFileText(const PatternTableBytes& table, qint32 wordCount)
{
    // The checksum of a line built here never reads past its end; the flag has no reader.
    qint16 unusedFlag = 0;
    // Word w needs slot 2w + 1, so no word past the table's end is written whatever the count.
    const qint32 lastWord = std::min<qint32>(wordCount, (patternTableSize - 2) / 2);
    QByteArray text;
    text.reserve(800);
    QString line;
    for (qint32 w = 0; w <= lastWord; ++w) {
        if (w % 8 == 0) {
            line = QStringLiteral(":10");
            appendHex(line, 2 * w + 65536, 4);
            line += QStringLiteral("00");
        }
        appendHex(line, table[static_cast<std::size_t>(2 * w + 1)], 2);
        appendHex(line, table[static_cast<std::size_t>(2 * w)], 2);
        if (w % 8 == 7) {
            appendChecksum(line, unusedFlag);
            text += line.toLatin1();
            text += "\r\n";
        }
    }
    text += ":00000001FF\r\n";
    return text;
}

QString EepSaveResult::statusText() const
{
    return saved ? QStringLiteral("ファイルを保存しました．")
                 : QStringLiteral("保存できませんでした．");
}

QString EepSaveResult::messageText() const
{
    if (saved) {
        return statusText();
    }
    QString text = QStringLiteral("ファイル「%1」を保存できませんでした。\n%2")
                       .arg(QDir::toNativeSeparators(fileName), reason);
    if (!systemError.isEmpty()) {
        text += QStringLiteral("\n（%1）").arg(systemError);
    }
    if (oldFileKept) {
        text += QStringLiteral("\n元のファイルは変更されていません。");
    }
    return text;
}

EepSaveResult saveEepFile(const AppState& state)
{
    return saveFileReported(state.saveFileName,
                            eepFileText(state.patternTable, state.wordCount));
}

EepSaveResult saveFileReported(const QString& name, const QByteArray& bytes)
{
    if (name.isEmpty()) {
        return saveFailure(name, false, saveProblemReason(SaveProblem::NoName));
    }
    // What stands under the name, told in the box by what it is.
    if (QString refusal = replaceRefusal(lookAtFile(name)); !refusal.isEmpty()) {
        return saveFailure(name, false, std::move(refusal));
    }
    const FileSaveResult saved = saveWholeFile(name, bytes);
    if (!saved.ok()) {
        return saveFailure(name, saved.oldFileKept, saveProblemReason(saved.problem),
                           saved.systemError);
    }
    EepSaveResult result;
    result.saved = true;
    result.fileName = name;
    return result;
}

EepLoadResult readEepDevice(QIODevice& in, PatternTableBytes& patternTable, qint16& failFlag,
                            StatusSink& status)
{
    // Lines end with CR LF, a lone CR or a lone LF; the last line may lack its end. Reading in
    // chunks with the line kept only as far as a record can use it keeps a file of any size or
    // line length to a small, fixed amount of memory.
    QByteArray line;
    line.reserve(lastUsedPosition);
    bool inLine = false;
    bool afterCr = false;
    int failedAddress = 0;

    auto finishLine = [&]() -> std::optional<EepLoadResult> {
        const LineVerdict verdict = takeRecord(line, patternTable, failFlag, failedAddress);
        line.clear();
        inLine = false;
        switch (verdict) {
        case LineVerdict::GoOn:
            return std::nullopt;
        case LineVerdict::BadLine:
            status.setStatusText(messagePanel, QStringLiteral("EEP  ファイルのオープンエラー"));
            return EepLoadResult{EepLoadOutcome::StoppedAtBadLine, {}, {}};
        case LineVerdict::PastTable:
            break;
        }
        return loadFailure(QStringLiteral("番地 %1 のレコードがバッファーの範囲（0000～%2）を"
                                          "超えています。")
                               .arg(hexText(failedAddress, 4), hexText(patternTableSize - 1, 4)));
    };

    char chunk[16384];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            return loadFailure(QStringLiteral("ファイルを読み込めません。"), in.errorString());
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
    return {};
}

EepLoadResult loadEepFile(AppState& state, StatusSink& status)
{
    if (state.openFileName.isEmpty()) {
        return {};
    }
    QByteArray bytes;
    {
        QFile file;
        const ReadOpening opening = openForReading(state.openFileName, file);
        switch (opening.outcome) {
        case ReadOpening::Outcome::Opened:
            break;
        case ReadOpening::Outcome::NotOpened:
            return loadFailure(QStringLiteral("ファイルを開けません。"), opening.systemError);
        case ReadOpening::Outcome::Refused:
            return {EepLoadOutcome::Refused, opening.reason, {}};
        }
        // One byte more than the bound tells a file that grew past it after it was looked at;
        // a file that reports no size (as many under /proc do) is bounded the same way.
        bytes = file.read(largestReadableFileSize + 1);
        if (file.error() != QFileDevice::NoError) {
            return loadFailure(QStringLiteral("ファイルを読み込めません。"), file.errorString());
        }
        if (bytes.size() > largestReadableFileSize) {
            return {EepLoadOutcome::Refused, sizeRefusal(-1), {}};
        }
        // The file closes here, before the caller sees the outcome.
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readEepDevice(buffer, state.patternTable, state.failFlag, status);
}

} // namespace mirelo
