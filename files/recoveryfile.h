#pragma once

#include "fileaccess.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <optional>

namespace mirelo {

class GridModel;
class SavedPattern;

// The recovery file: the grid's texts as they stood about a second after the last change that
// left work unsaved, so that a crash, a killed process or a power cut loses at most that second.
// It is written with the safe save (never half-written) and read like any file from outside:
// bounded, checked, and set aside under another name when it is damaged, never trusted.

// The grid's 512 data texts, step by step: step 1's LED1 mode, LED1 time, ... LED4 time, then
// step 2's, and so on. As shown: an unfinished "45" or a "007" comes back as it was.
inline constexpr int recoveryTextCount = 512;
using GridTexts = std::array<QString, recoveryTextCount>;

GridTexts gridTexts(const GridModel& grid);

// A cell text is kept as it is when it is what the grid's keys make, digits only and at most
// this long; any other text is written as the number it gives, which is all that matters of it.
inline constexpr int recoveryTextLimit = 16;
// Far above the largest file the writer makes (about 9 KiB).
inline constexpr qint64 largestRecoveryFileSize = 64 * 1024;

// The file's text: the line "Mirelo recovery 1", then 64 lines of eight texts separated by
// tabs, every line ended by a line feed.
QByteArray encodeRecoveryText(const GridTexts& texts);
// The texts of exactly such a text; nothing for anything else.
std::optional<GridTexts> decodeRecoveryText(QByteArrayView bytes);

// "recovery.txt" in the program's per-user data folder.
QString defaultRecoveryFilePath();

struct RecoveryFileRead
{
    enum class Outcome
    {
        // No recovery file: the last run ended cleanly.
        None,
        Found,
        // Something stood there that is not a recovery file: a damaged or foreign file, one
        // far too large, something that is no regular file, one that could not be read.
        Damaged,
    };
    Outcome outcome = Outcome::None;
    // For Found.
    GridTexts texts;
    // For Damaged: why, and the name it was moved to (empty when even that failed; it is then
    // left where it is and found again next time).
    ReadProblem problem = ReadProblem::None;
    bool badContent = false;
    QString setAsideName;
    QString systemError;
};

// Reads the recovery file at `path`. A damaged one is moved aside at once, to
// "recovery-damaged-<date>-<time>.txt" beside it, so that it is neither trusted nor asked about
// again; a recovery file that was read is left in place until the user has chosen.
RecoveryFileRead readRecoveryFile(const QString& path);

// Writes the texts to `path` with the safe save, making its folder first when it is missing.
FileSaveResult saveRecoveryFile(const QString& path, const GridTexts& texts);

// Writes the recovery file about a second after the grid changed while it holds unsaved work,
// and removes it once nothing is unsaved any more (after a save, or an undo back to the saved
// pattern). No timer runs while nothing changes, and nothing is written when the texts are those
// written last. Idle until started; the grid and the saved state must outlive it.
class RecoveryWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;

    RecoveryWriter(const GridModel& grid, const SavedPattern& saved, const QString& path,
                   QObject* parent = nullptr);

    QString path() const { return m_path; }

    // Starts watching the grid; a change from now on is written. When the grid holds unsaved
    // work already (a restored recovery file), it is written about a second later.
    void start();
    // Whatever is due, now: the unsaved grid written, or the file removed. For the desktop
    // session's end, which may stop the program without a clean exit.
    void writeNow();
    // A clean exit: nothing more is written, and the file is removed, unless keep is set (the
    // session saved the work in it for the next start). Idempotent.
    void finish(bool keep = false);

    // A write is due (the timer runs).
    bool isPending() const { return m_timer.isActive(); }

signals:
    // A write failed, the first time after a write that went well (not again for every change).
    void writeFailed(const mirelo::FileSaveResult& result);

private:
    void changed();
    void update();

    const GridModel& m_grid;
    const SavedPattern& m_saved;
    QString m_path;
    QTimer m_timer;
    bool m_started = false;
    bool m_finished = false;
    bool m_failing = false;
    // What the file holds, as far as this writer knows: the texts written last, or nothing.
    std::optional<GridTexts> m_written;
};

} // namespace mirelo
