#include "recoveryfile.h"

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
static_assert(columns * steps == recoveryTextCount);

} // namespace

bool isRecoverableText(const QString& text)
{
    if (text.size() > recoveryTextLimit) {
        return false;
    }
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
    bytes = bytes.sliced(qsizetype(sizeof header) - 1);
    GridTexts texts;
    std::size_t i = 0;
    for (int step = 0; step < steps; ++step) {
        for (int col = 1; col <= columns; ++col) {
            const char end = col < columns ? '\t' : '\n';
            qsizetype length = 0;
            while (length < bytes.size() && bytes[length] >= '0' && bytes[length] <= '9') {
                if (++length > recoveryTextLimit) {
                    return std::nullopt;
                }
            }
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

namespace {

// Anything under the name, a link that leads nowhere included.
bool standsThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moved, never copied: whatever stands there (a huge file, a folder, a pipe) is only renamed.
QString setAside(const QString& path)
{
    const QFileInfo info(path);
    QDir folder = info.dir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString name =
            n == 1 ? QStringLiteral("recovery-damaged-%1.txt").arg(stamp)
                   : QStringLiteral("recovery-damaged-%1-%2.txt").arg(stamp).arg(n);
        if (standsThere(folder.filePath(name))) {
            continue;
        }
        return folder.rename(info.fileName(), name) ? folder.filePath(name) : QString();
    }
    return {};
}

} // namespace

RecoveryFileRead readRecoveryFile(const QString& path)
{
    RecoveryFileRead read;
    const FileReadResult file = readWholeFile(path, largestRecoveryFileSize);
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
        read.badContent = true;
    }
    read.outcome = RecoveryFileRead::Outcome::Damaged;
    read.problem = file.problem;
    read.systemError = file.systemError;
    read.setAsideName = setAside(path);
    return read;
}

FileSaveResult saveRecoveryFile(const QString& path, const GridTexts& texts)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return saveWholeFile(path, encodeRecoveryText(texts));
}

} // namespace mirelo
