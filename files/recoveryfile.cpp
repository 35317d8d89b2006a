/*
 * Turns the grid's texts into a fixed, tab-separated text and back, and reads and saves that text
 * as a file. The decoder takes just the shape the encoder writes, so a file that differs anywhere
 * counts as damaged. Reading ends with nothing there, with the texts, or with the file moved
 * aside.
 */
#include "recoveryfile.h"

#include "platform.h"
#include "setaside.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirelo {

namespace {

constexpr char header[] = "Mirelo recovery 1\n";
constexpr int columns = 2 * patternLedCount;
constexpr int steps = patternStepCount;
// The loops below run over steps and columns but index one flat array, so the two sizes must
// agree.
static_assert(columns * steps == recoveryTextCount);

} // namespace

bool isRecoverableText(const QString& text)
{
    if (text.size() > recoveryTextLimit) {
        return false;
    }
    // An empty text passes, as an empty cell is written and read back as one.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

QByteArray encodeRecoveryText(const GridTexts& texts)
{
    QByteArray bytes(header);
    for (int step = 0; step < steps; ++step) {
        for (int col = 1; col <= columns; ++col) {
            // Columns count from 1 and steps from 0: step 1, column 3 is text 1 * 8 + 3 - 1 = 10.
            const QString& text = texts[std::size_t(step * columns + col - 1)];
            if (col > 1) {
                bytes += '\t';
            }
            if (isRecoverableText(text)) {
                bytes += text.toLatin1();
            }
        }
        bytes += '\n';
    }
    return bytes;
}

std::optional<GridTexts> decodeRecoveryText(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView(header))) {
        return std::nullopt;
    }
    // sizeof counts the literal's closing zero, which the file does not hold.
    bytes = bytes.sliced(qsizetype(sizeof header) - 1);
    GridTexts texts;
    std::size_t i = 0;
    for (int step = 0; step < steps; ++step) {
        for (int col = 1; col <= columns; ++col) {
            const char end = col < columns ? '\t' : '\n';
            qsizetype length = 0;
            while (length < bytes.size() && bytes[length] >= '0' && bytes[length] <= '9') {
                // Gives up at the seventeenth digit, so a long run of digits is not scanned to its
                // end.
                if (++length > recoveryTextLimit) {
                    return std::nullopt;
                }
            }
            // The length is tested first: a text cut off right after its digits has no byte there
            // to compare.
            if (length >= bytes.size() || bytes[length] != end) {
                return std::nullopt;
            }
            texts[i++] = QString::fromLatin1(bytes.first(length));
            bytes = bytes.sliced(length + 1);
        }
    }
    if (!bytes.isEmpty()) {
        return std::nullopt;
    }
    return texts;
}

QString defaultRecoveryFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery.txt");
}

RecoveryFileRead readRecoveryFile(const QString& path)
{
    RecoveryFileRead read;
    // A link is no recovery file, wherever it leads: the program never writes one there.
    FileReadResult file;
    if (QFileInfo(path).isSymLink()) {
        file.problem = ReadProblem::NotRegular;
    } else {
        file = readWholeFile(path, largestRecoveryFileSize);
    }
    // A link that leads nowhere is no recovery file either, but something stands there.
    if (file.problem == ReadProblem::NotFound && !standsThere(path)) {
        return read;
    }
    if (file.ok()) {
        if (std::optional<GridTexts> texts = decodeRecoveryText(file.bytes)) {
            read.outcome = RecoveryFileRead::Outcome::Found;
            read.texts = std::move(*texts);
            return read;
        }
        // Tells a file that was read but did not decode from one that could not be read, where
        // `problem` holds the reason.
        read.badContent = true;
    }
    read.outcome = RecoveryFileRead::Outcome::Damaged;
    read.problem = file.problem;
    read.systemError = file.systemError;
    read.setAsideName = setAsideDamaged(path, QStringLiteral("recovery"), QStringLiteral(".txt"));
    return read;
}

FileSaveResult saveRecoveryFile(const QString& path, const GridTexts& texts)
{
    // The user's unsaved work is theirs alone.
    platform::makePrivateFolder(QFileInfo(path).absolutePath());
    return savePrivateFile(path, encodeRecoveryText(texts));
}

} // namespace mirelo
