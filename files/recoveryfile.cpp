#include "recoveryfile.h"

#include "gridmodel.h"
#include "gridpattern.h"
#include "savedpattern.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirelo {

namespace {

constexpr char header[] = "Mirelo recovery 1\n";
constexpr int columns = GridModel::colCount - 1;
constexpr int steps = GridModel::lastStepRow - GridModel::firstStepRow + 1;
static_assert(columns * steps == recoveryTextCount);

bool keptAsItIs(const QString& text)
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

// The number a text the file cannot hold gives, as the grid reads it.
QString asNumber(int column, const QString& text)
{
    return GridModel::isModeColumn(column)
               ? QString::number(modeOfCellText(text))
               : QString::number(32 - storedTimeOfCellText(text));
}

} // namespace

GridTexts gridTexts(const GridModel& grid)
{
    GridTexts texts;
    std::size_t i = 0;
    for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
        for (int col = 1; col <= columns; ++col) {
            texts[i++] = grid.cellText(row, col);
        }
    }
    return texts;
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
            bytes += (keptAsItIs(text) ? text : asNumber(col, text)).toLatin1();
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

RecoveryWriter::RecoveryWriter(const GridModel& grid, const SavedPattern& saved,
                               const QString& path, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_saved(saved)
    , m_path(path)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryWriter::update);
    // A bulk operation is one change, when the grid shows again.
    connect(&grid, &GridModel::cellTextChanged, this, [this] {
        if (!m_grid.isHidden()) {
            changed();
        }
    });
    connect(&grid, &GridModel::shown, this, &RecoveryWriter::changed);
    // Saved, or undone back to the saved pattern: the file is due to go.
    connect(&saved, &SavedPattern::modifiedChanged, this, &RecoveryWriter::changed);
}

void RecoveryWriter::start()
{
    if (m_started || m_finished) {
        return;
    }
    m_started = true;
    if (m_saved.isModified()) {
        changed();
    }
}

void RecoveryWriter::changed()
{
    // Not restarted by a further change: a user who keeps typing is still covered a second
    // after the first key.
    if (m_started && !m_finished && !m_timer.isActive()) {
        m_timer.start();
    }
}

void RecoveryWriter::writeNow()
{
    if (m_started && !m_finished) {
        m_timer.stop();
        update();
    }
}

void RecoveryWriter::update()
{
    if (!m_saved.isModified()) {
        // Nothing would be lost: no file to ask about at the next start.
        QFile::remove(m_path);
        m_written.reset();
        return;
    }
    const GridTexts texts = gridTexts(m_grid);
    if (m_written && *m_written == texts) {
        return;
    }
    const FileSaveResult saved = saveRecoveryFile(m_path, texts);
    if (!saved.ok()) {
        if (!std::exchange(m_failing, true)) {
            emit writeFailed(saved);
        }
        return;
    }
    m_failing = false;
    m_written = texts;
}

void RecoveryWriter::finish(bool keep)
{
    if (!m_started || m_finished) {
        return;
    }
    m_finished = true;
    m_timer.stop();
    if (!keep) {
        QFile::remove(m_path);
    }
}

} // namespace mirelo
